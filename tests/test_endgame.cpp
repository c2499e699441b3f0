// SPDX-License-Identifier: MIT
// The end of a solved game, the name entry and the records table, on the real windows.

#include "files.h"
#include "fixture.h"
#include "records/timetext.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>

#include <sys/resource.h>

namespace {

QStringList Column(int col)
{
    QStringList cells;
    for (int row = 1; row <= 10 && !RecordGrid->Cells(0, row).empty(); ++row)
        cells << Q(RecordGrid->Cells(col, row));
    return cells;
}
} // namespace

class EndGameTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ScratchDirectory> dir;
    std::unique_ptr<GameWindows> game;

    void Win(int seconds)
    {
        OneMoveFromSolved(seconds);
        QTest::mouseClick(Form1->BitBtn3->Handle(), Qt::LeftButton);
        QVERIFY(Form1->Proverka());
    }

    static bool PromptOpen() { return Form2->Visible() && NameEdit->Visible() && Form2->Caption() == "Браво!"; }

    static void EnterName(const QString& name)
    {
        TypeName(name);
        QTest::mouseClick(PanelButton->Handle(), Qt::LeftButton);
    }

private slots:
    void init()
    {
        dir = std::make_unique<ScratchDirectory>();
        game = std::make_unique<GameWindows>();
        uint32_t ticks = 0;
        seams::SetTickSource([ticks]() mutable { return ticks += 10; });
    }
    void cleanup()
    {
        game.reset();
        dir.reset();
    }

    // A whole game won through the real buttons, a Cyrillic name typed, the button pressed.
    void winAndEnterAName()
    {
        Win(3725);
        QVERIFY(!Form1->Timer1->Enabled());
        QCOMPARE(Form1->Image1->Tag(), 0);
        QVERIFY(PromptOpen());
        QCOMPARE(Q(LineLabel->Caption()), QString("Вы уложились за 1 час 2 минуты 5 секунд"));
        QCOMPARE(NameEdit->Text(), String());
        QCOMPARE(Form2->Handle()->focusWidget(), NameEdit->Handle());
        // Enter in the name box does not confirm.
        QTest::keyClick(NameEdit->Handle(), Qt::Key_Return);
        QVERIFY(PromptOpen());
        EnterName("Ёжик <b>");
        QCOMPARE(ReadFile(), QByteArray("\x08\xA8\xE6\xE8\xEA <b>", 9) + QByteArray(13, 0) + QByteArray(2, 0) +
                                 QByteArray("\x8D\x0E\x00\x00", 4));
        QCOMPARE(Form2->Caption(), String("Таблица рекордов"));
        QVERIFY(!NameEdit->Visible());
        QCOMPARE(Column(1), QStringList({"Ёжик <b>"}));
        QCOMPARE(Column(2), QStringList({"1 ч. 2 мин. 5 с."}));
        // Now the button only closes the panel.
        QTest::mouseClick(PanelButton->Handle(), Qt::LeftButton);
        QVERIFY(!Form2->Visible());
        QCOMPARE(ReadFile().size(), 28);
    }

    void promptLayout()
    {
        PanelButton->Font()->SetSize(10); // as the about screen leaves it
        Win(5);
        QCOMPARE(Form2->ClientWidth(), 364);
        QCOMPARE(Form2->ClientHeight(), 104);
        QCOMPARE(Form2->Color(), clBtnFace);
        const std::vector<std::pair<TControl*, QRect>> shown = {
            {LineLabel, {13, 11, 330, 20}}, {TitleLabel, {13, 42, 120, 20}},
            {NameEdit, {145, 38, 194, 21}}, {PanelButton, {125, 72, 113, 25}}};
        for (const auto& [control, bounds] : shown) {
            QCOMPARE(control->Parent(), (TForm*)Form2);
            QVERIFY(control->Visible() && control->Handle()->isVisible());
            QCOMPARE(control->Handle()->geometry(), bounds);
        }
        for (TControl* hidden : std::initializer_list<TControl*>{Form2->ProgramIcon, SymbolLabel, PanelBevel, PanelImage,
                                                                 TextLabel, RecordGrid})
            QVERIFY(!hidden->Visible());
        QCOMPARE(Q(LineLabel->Caption()), QString("Вы уложились за   5 секунд"));
        QCOMPARE(LineLabel->Font()->Size(), 10);
        QCOMPARE(LineLabel->Font()->Style(), 0u);
        QCOMPARE(Q(TitleLabel->Caption()), QString("Введите своё имя"));
        QCOMPARE(TitleLabel->Font()->Size(), 10);
        QCOMPARE(TitleLabel->Font()->Color(), clBlack);
        QCOMPARE(NameEdit->Font()->Size(), 11);
        QCOMPARE(Q(static_cast<TButton*>(PanelButton)->Caption()), QString("OK"));
        QCOMPARE(PanelButton->Font()->Size(), 10);
    }

    void qualification_data()
    {
        QTest::addColumn<bool>("fileThere");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("time");
        QTest::addColumn<bool>("prompt");
        QTest::newRow("no file") << false << QByteArray() << 100000 << true;
        QTest::newRow("empty file") << true << QByteArray() << 100000 << true;
        QTest::newRow("27 bytes") << true << QByteArray(27, 'x') << 100000 << true;
        QTest::newRow("9 records") << true << Times({1, 2, 3, 4, 5, 6, 7, 8, 9}) << 100000 << true;
        QTest::newRow("10 records, equal to the last") << true << Times({1, 2, 3, 4, 5, 6, 7, 8, 9, 300}) << 300 << false;
        QTest::newRow("10 records, below the last") << true << Times({1, 2, 3, 4, 5, 6, 7, 8, 9, 300}) << 299 << true;
        QTest::newRow("12 records, the tenth decides")
            << true << Times({1, 2, 3, 4, 5, 6, 7, 8, 9, 300, 400, 500}) << 350 << false;
    }
    void qualification()
    {
        QFETCH(bool, fileThere);
        QFETCH(QByteArray, file);
        QFETCH(int, time);
        QFETCH(bool, prompt);
        if (fileThere)
            WriteFile(file);
        Win(time);
        QCOMPARE(PromptOpen(), prompt);
        QVERIFY(game->boxes.empty());
        QCOMPARE(FileExists(RecordsFileName), fileThere);
    }

    void insertion_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("time");
        QTest::addColumn<QStringList>("times");
        QTest::addColumn<int>("place");
        QTest::newRow("behind equal times") << Times({10, 20, 20, 30}) << 20
                                            << QStringList({"  10 с.", "  20 с.", "  20 с.", "  20 с.", "  30 с."}) << 4;
        QTest::newRow("best of all") << Times({10, 20}) << 5 << QStringList({"  5 с.", "  10 с.", "  20 с."}) << 1;
        QTest::newRow("last of nine") << Times({1, 2, 3, 4, 5, 6, 7, 8, 9}) << 70
                                      << QStringList({"  1 с.", "  2 с.", "  3 с.", "  4 с.", "  5 с.", "  6 с.",
                                                      "  7 с.", "  8 с.", "  9 с.", " 1 мин. 10 с."})
                                      << 10;
        QTest::newRow("the tenth drops out") << Times({1, 2, 3, 4, 5, 6, 7, 8, 9, 300}) << 299
                                             << QStringList({"  1 с.", "  2 с.", "  3 с.", "  4 с.", "  5 с.", "  6 с.",
                                                             "  7 с.", "  8 с.", "  9 с.", " 4 мин. 59 с."})
                                             << 10;
        QTest::newRow("12 records") << Times({1, 2, 3, 4, 5, 6, 7, 8, 9, 300, 400, 500}) << 6
                                    << QStringList({"  1 с.", "  2 с.", "  3 с.", "  4 с.", "  5 с.", "  6 с.",
                                                    "  6 с.", "  7 с.", "  8 с.", "  9 с."})
                                    << 7;
        QTest::newRow("empty file") << QByteArray() << 42 << QStringList({"  42 с."}) << 1;
        QTest::newRow("short file") << QByteArray(20, 'z') << 42 << QStringList({"  42 с."}) << 1;
    }
    void insertion()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, time);
        QFETCH(QStringList, times);
        QFETCH(int, place);
        WriteFile(file);
        Win(time);
        EnterName("Новый");
        QCOMPARE(Column(2), times);
        QCOMPARE(Column(1).at(place - 1), QString("Новый"));
        QStringList places;
        for (int i = 1; i <= times.size(); ++i)
            places << "  " + QString::number(i);
        QCOMPARE(Column(0), places);
        const QByteArray after = ReadFile();
        QCOMPARE(after.size(), std::max(int(file.size()), int(times.size()) * RecordSize));
        QCOMPARE(after.mid((place - 1) * RecordSize, RecordSize), Bytes(MakeRecord("Новый", time)));
        // Bytes past the rewritten records stay as they were.
        QCOMPARE(after.mid(times.size() * RecordSize), file.mid(times.size() * RecordSize));
    }

    void noRecordsYet()
    {
        Form1->N7Click(nullptr);
        Form1->N4->Action()->trigger();
        QCOMPARE(game->boxes.size(), size_t(1));
        QCOMPARE(game->boxes[0].text, String("Пока рекордов нет"));
        QCOMPARE(game->boxes[0].caption, String("Увы !"));
        QCOMPARE(game->boxes[0].flags, MB_OK);
        QVERIFY(!Form2->Visible());
    }

    void tableScreen()
    {
        WriteFile(Table({{"Аня", 0}, {"Bob & <i>", 75}, {"", 3661}}));
        Form1->N4->Action()->trigger();
        QVERIFY(Form2->Visible());
        QCOMPARE(Form2->Caption(), String("Таблица рекордов"));
        QCOMPARE(Form2->ClientWidth(), 387);
        QCOMPARE(Form2->ClientHeight(), 270);
        QCOMPARE(RecordGrid->Handle()->geometry(), QRect(9, 9, 368, 213));
        QCOMPARE(PanelButton->Handle()->geometry(), QRect(129, 235, 130, 25));
        QCOMPARE(Column(0), QStringList({"  1", "  2", "  3"}));
        QCOMPARE(Column(1), QStringList({"Аня", "Bob & <i>", ""}));
        QCOMPARE(Column(2), QStringList({"  0 с.", " 1 мин. 15 с.", "1 ч. 1 мин. 1 с."}));
        QCOMPARE(RecordGrid->Cells(0, 0), String("Место"));
        QCOMPARE(RecordGrid->Cells(1, 0), String("Имя"));
        QCOMPARE(RecordGrid->Cells(2, 0), String("Время"));
        QCOMPARE(RecordGrid->Options(), goFixedVertLine | goFixedHorzLine | goVertLine);
        QCOMPARE(RecordGrid->Font()->Style(), fsBold);
        QCOMPARE(RecordGrid->Font()->Name(), String("MS Sans Serif"));
        QCOMPARE(RecordGrid->RowHeights(0), 30);
        for (int row = 1; row <= 10; ++row)
            QCOMPARE(RecordGrid->RowHeights(row), 17);
        QCOMPARE(RecordGrid->ColWidths(0), 50);
        QCOMPARE(RecordGrid->ColWidths(1), 200);
        QCOMPARE(RecordGrid->ColWidths(2), 120);
        QVERIFY(!RecordGrid->Ctl3D());
        for (TControl* hidden : std::initializer_list<TControl*>{Form2->ProgramIcon, TitleLabel, SymbolLabel, LineLabel,
                                                                 PanelBevel, PanelImage, TextLabel, NameEdit})
            QVERIFY(!hidden->Visible());
        // The header row and ten data rows fill the flat grid exactly.
        int height = 2;
        for (int row = 0; row <= 10; ++row)
            height += RecordGrid->RowHeights(row) + 1;
        QCOMPARE(height, 213);

        // A shorter file later: rows it does not reach are cleared.
        WriteFile(Table({{"Вика", 9}}));
        Form1->N4Click(nullptr);
        QCOMPARE(Column(1), QStringList({"Вика"}));
    }

    void damagedNameLength()
    {
        QByteArray file = Times({5});
        file[0] = char(200);
        file.replace(1, 21, QByteArray(21, 'x'));
        WriteFile(file);
        Form1->N4Click(nullptr);
        QCOMPARE(Column(1), QStringList({QString(21, 'x')}));
        Win(3);
        EnterName("Y");
        // The stored entry is written back with its length as read.
        QCOMPARE(ReadFile().at(RecordSize), char(21));
    }

    void tableWhilePromptOpenAbandonsTheName()
    {
        WriteFile(Times({10}));
        Win(5);
        TypeName("Забытый");
        Form1->N4->Action()->trigger();
        QVERIFY(!NameEdit->Visible());
        QTest::mouseClick(PanelButton->Handle(), Qt::LeftButton);
        QVERIFY(!Form2->Visible());
        QCOMPARE(ReadFile(), Times({10}));
    }

    // The prompt is not modal: a new game can start, or a later win that does not make the
    // table can come, before the press. The entry keeps the time the prompt states.
    void storedTimeIsThePromptsTime_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("secondWin");
        QTest::newRow("new game dealt") << QByteArray() << false;
        QTest::newRow("a second win that does not qualify")
            << Times({10, 20, 30, 40, 50, 60, 70, 80, 90, 100}) << true;
    }
    void storedTimeIsThePromptsTime()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, secondWin);
        if (!file.isEmpty())
            WriteFile(file);
        Win(95);
        QVERIFY(PromptOpen());
        TypeName("Ира");
        if (secondWin) {
            Win(100); // equal to the tenth: no prompt of its own
        } else {
            Form1->N3->Action()->trigger();
            QVERIFY(game->boxes.empty()); // the game was over: no question
            Form1->Timer1Timer(nullptr);
            Form1->Timer1Timer(nullptr);
        }
        QVERIFY(PromptOpen());
        QCOMPARE(Q(LineLabel->Caption()), QString("Вы уложились за  1 минуту 35 секунд"));
        QTest::mouseClick(PanelButton->Handle(), Qt::LeftButton);
        QCOMPARE(Column(0).size(), secondWin ? 10 : 1);
        QCOMPARE(ReadFile().mid(secondWin ? 9 * RecordSize : 0, RecordSize), Bytes(MakeRecord("Ира", 95)));
    }

    // What the box shows is what the file stores: composed, without what the code page
    // lacks, without controls and invisible characters, at most 21 characters.
    void nameBox_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("pasted");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QByteArray>("stored");
        const auto both = [](const char* name, const QString& input, const QString& shown, const QByteArray& stored) {
            QTest::addRow("typed %s", name) << input << false << shown << stored;
            QTest::addRow("pasted %s", name) << input << true << shown << stored;
        };
        both("Cyrillic and signs", "Ёлка №1 € <b>", "Ёлка №1 € <b>", "\xA8\xEB\xEA\xE0 \xB9" "1 \x88 <b>");
        both("letters outside the code page", "Zoë 日本😀", "Zo ", "Zo ");
        both("decomposed letters", QString::fromUtf8("Е\u0308ж и\u0306"), "Ёж й", "\xA8\xE6 \xE9");
        both("controls", QString("a\nb\tc\rd") + QChar(0) + "e\x7f" + "f", "abcdef", "abcdef");
        both("bidirectional overrides", "\u202Eabc\u202C\u2067d\u200F", "abcd", "abcd");
        both("zero-width and soft hyphen", "a\u200Bb\u200Cc\u200Dd\uFEFFe\u00ADf\u2060g", "abcdefg", "abcdefg");
        both("21 characters", "АБВГДЕЁЖЗИЙКЛМНОПРСТУ", "АБВГДЕЁЖЗИЙКЛМНОПРСТУ",
             "\xC0\xC1\xC2\xC3\xC4\xC5\xA8\xC6\xC7\xC8\xC9\xCA\xCB\xCC\xCD\xCE\xCF\xD0\xD1\xD2\xD3");
        both("25 characters", "ABCDEFGHIJKLMNOPQRSTUVWXY", "ABCDEFGHIJKLMNOPQRSTU", "ABCDEFGHIJKLMNOPQRSTU");
        both("22 composed from 44", QString("Е\u0308").repeated(22), QString("Ё").repeated(21), QByteArray(21, '\xA8'));
    }
    void nameBox()
    {
        QFETCH(QString, input);
        QFETCH(bool, pasted);
        QFETCH(QString, shown);
        QFETCH(QByteArray, stored);
        Win(7);
        if (pasted) {
            QGuiApplication::clipboard()->setText(input);
            QTest::keyClick(NameEdit->Handle(), Qt::Key_V, Qt::ControlModifier);
        } else {
            TypeName(input);
        }
        QCOMPARE(Q(NameEdit->Text()), shown);
        QCOMPARE(static_cast<QLineEdit*>(NameEdit->Handle())->text(), shown);
        QTest::mouseClick(PanelButton->Handle(), Qt::LeftButton);
        const QByteArray bytes = ReadFile();
        QCOMPARE(bytes.mid(1, uint8_t(bytes.at(0))), stored);
        QCOMPARE(Column(1), QStringList({shown}));
    }

    void secondWinRebuildsThePrompt()
    {
        Win(50);
        TypeName("Первый");
        Win(40);
        QVERIFY(PromptOpen());
        QCOMPARE(NameEdit->Text(), String());
        QCOMPARE(Q(LineLabel->Caption()), QString("Вы уложились за   40 секунд"));
    }

    // A move nested in another's wait solves the game; the outer move, finishing, checks again.
    void solvedInsideAMoveEndsOncePerSuccessfulCheck()
    {
        OneMoveFromSolved(8);
        int prompts = 0;
        bool clicked = false;
        seams::SetTickSource([&, ticks = uint32_t(0)]() mutable {
            if (!clicked) {
                clicked = true;
                QTest::mouseClick(Form1->BitBtn3->Handle(), Qt::LeftButton); // solves it
                prompts += PromptOpen();
                NameEdit->SetText("x"); // a prompt built afresh would empty the box
            }
            return ticks += 10;
        });
        // The outer move turns the left ring once more: no longer solved, no second end.
        Form1->BitBtn3->SetEnabled(true);
        QTest::mouseClick(Form1->BitBtn4->Handle(), Qt::LeftButton);
        QCOMPARE(prompts, 1);
        QCOMPARE(NameEdit->Text(), String("x"));
    }

    void fileHeldByAnotherCopy()
    {
        WriteFile(Times({10, 20}));
        Win(5);
        {
            LockHolder other;
            QVERIFY(other.Holding());
            EnterName("Стоп");
            QCOMPARE(game->boxes.size(), size_t(1));
            QCOMPARE(game->boxes[0].text, String("Cannot open file vurma.rek"));
            QCOMPARE(game->boxes[0].caption, String("Перекатень"));
            QVERIFY(PromptOpen());
            Form1->N4->Action()->trigger();
            QCOMPARE(game->boxes.size(), size_t(2));
            QCOMPARE(game->boxes[1].text, String("Cannot open file vurma.rek"));
            QVERIFY(!Form2->Visible());
            QCOMPARE(ReadFile(), Times({10, 20}));
        }
        // Once the other copy lets go, the same press stores the name.
        Win(5);
        EnterName("Стоп");
        QCOMPARE(Column(1).at(0), QString("Стоп"));
    }

    void readOnlyFile()
    {
        WriteFile(Times({10, 20}));
        QFile::setPermissions(RecordsFileName, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        QFile::setPermissions(".", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                                       QFile::ExeOther);
        const int status = InChild(
            [this] {
                Win(5); // reading the last record still works
                if (!PromptOpen())
                    return 2;
                EnterName("Нет");
                Form1->N4->Action()->trigger();
                const bool reported = game->boxes.size() == 2 && game->boxes[0].text == "Cannot open file vurma.rek"
                    && game->boxes[1].text == "Cannot open file vurma.rek";
                return reported && !Form2->Visible() ? 0 : 3;
            },
            true);
        QCOMPARE(status, 0);
        QCOMPARE(ReadFile(), Times({10, 20}));
    }

    // A write the disk cannot take is reported, the prompt stays, the file keeps its bytes.
    void failedWriteReported_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("growing file") << Times({10, 20});
        QTest::newRow("new file") << QByteArray();
    }
    void failedWriteReported()
    {
        QFETCH(QByteArray, file);
        const bool fileThere = !file.isEmpty();
        if (fileThere)
            WriteFile(file);
        const int status = InChild([this, fileThere] {
            Win(5);
            // The file may not grow past its present size.
            signal(SIGXFSZ, SIG_IGN);
            const rlim_t size = fileThere ? 2 * RecordSize : 0;
            const rlimit limit{size, size};
            setrlimit(RLIMIT_FSIZE, &limit);
            EnterName("Полный");
            const bool reported = game->boxes.size() == 1 && game->boxes[0].text == "Stream write error";
            return reported && PromptOpen() ? 0 : 4;
        });
        QCOMPARE(status, 0);
        QCOMPARE(FileExists(RecordsFileName), fileThere);
        QCOMPARE(ReadFile(), file);
    }
};

GAME_TEST_MAIN(EndGameTest)
#include "test_endgame.moc"
