// SPDX-License-Identifier: MIT
// The forms layer on its own: windows and the controls and menus that outlive them, and the
// real message box, with no test answering in its place.

#include "fixture.h"
#include "forms/grid.h"

#include <QAccessible>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <iconv.h>

namespace {
const QString Escape = QStringLiteral("Escape");

QMessageBox* OpenBox()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(window); box && box->isVisible())
            return box;
    return nullptr;
}

QList<QPushButton*> ButtonsLeftToRight(QMessageBox* box)
{
    QList<QPushButton*> buttons;
    for (QPushButton* button : box->findChildren<QPushButton*>())
        if (button->isVisible())
            buttons.append(button);
    std::sort(buttons.begin(), buttons.end(),
              [box](auto* a, auto* b) { return a->mapTo(box, QPoint()).x() < b->mapTo(box, QPoint()).x(); });
    return buttons;
}

// Presses a button of the box as the mouse does, through its window, or Escape on it.
void Press(QMessageBox* box, const QString& which)
{
    if (which == Escape) {
        QTest::keyClick(box, Qt::Key_Escape);
        return;
    }
    for (QPushButton* button : ButtonsLeftToRight(box))
        if (button->text() == which)
            QTest::mouseClick(box->windowHandle(), Qt::LeftButton, {}, button->mapTo(box, button->rect().center()));
}
} // namespace

class FormsTest : public QObject {
    Q_OBJECT

private slots:
    // The layer's own Windows-1251 table, which both platforms share, against the C library's.
    void codePageMatchesTheSystemsTable()
    {
        iconv_t cd = iconv_open("UTF-8", "WINDOWS-1251");
        QVERIFY(cd != iconv_t(-1));
        for (int b = 1; b < 256; ++b) {
            char in = char(b), out[8] = {};
            char *inp = &in, *outp = out;
            size_t inLeft = 1, outLeft = sizeof out;
            const bool defined = iconv(cd, &inp, &inLeft, &outp, &outLeft) != size_t(-1);
            const QString expected = defined ? QString::fromUtf8(out, outp - out) : QString(QChar(0xFFFD));
            QCOMPARE(QString::fromStdString(Utf8FromAnsi(std::string(1, in))), expected);
            if (defined)
                QCOMPARE(int(uint8_t(AnsiFromUtf8(std::string(out, size_t(outp - out)))[0])), b);
        }
        iconv_close(cd);
    }

    // The menu bar set on a window belongs to its menu: it outlives the window, in no window.
    void menuOutlivesItsWindow()
    {
        auto* menu = new TMainMenu(Application);
        auto* game = new TMenuItem(menu);
        game->SetCaption("Игра");
        menu->Items()->Add(game);
        auto* form = new TForm(Application, bsSingle);
        form->SetMenu(menu);
        QWidget* window = form->Handle(); // made with the menu bar set before
        QCOMPARE(menu->Handle()->parentWidget(), window);

        QPointer<QWidget> bar = menu->Handle();
        delete form;
        QVERIFY(bar);
        QCOMPARE(bar->parentWidget(), nullptr);
        QCOMPARE(bar->actions().size(), 1);
        delete menu;
        QVERIFY(!bar);
    }

    // A window made after its menu went is made without it.
    void menuGoneBeforeItsWindowIsMade()
    {
        auto* form = new TForm(Application, bsSingle);
        auto* menu = new TMainMenu(form);
        form->SetMenu(menu);
        delete menu;
        QCOMPARE(form->Menu(), nullptr);
        form->Show();
        QCOMPARE(static_cast<QVBoxLayout*>(form->Handle()->layout())->menuBar(), nullptr);
        delete form;
    }

    // A control placed on a window may outlive it: it leaves the window, hidden, and goes
    // with its owner.
    void controlOutlivesItsWindow()
    {
        auto* form = new TForm(Application, bsSingle);
        auto* button = new TButton(Application);
        button->SetParent(form);
        QPointer<QWidget> widget = button->Handle();
        delete form;
        QCOMPARE(button->Parent(), nullptr);
        QVERIFY(widget);
        QCOMPARE(widget->parentWidget(), nullptr);
        QVERIFY(widget->isHidden());
        delete button;
        QVERIFY(!widget);
    }

    // A window draws its graphic controls in the order they were made, whatever the order they
    // were placed in, and only while they stand on it.
    void graphicsDrawnInTheOrderMade()
    {
        auto* form = new TForm(Application, bsSingle);
        auto* other = new TForm(Application, bsSingle);
        auto* first = new TLabel(Application);
        auto* second = new TImage(Application);
        auto* third = new TLabel(Application);
        for (TControl* control : std::initializer_list<TControl*>{third, first, second})
            control->SetParent(form);
        using Drawn = std::vector<TGraphicControl*>;
        QVERIFY(form->Graphics() == (Drawn{first, second, third}));

        second->SetParent(other);
        QVERIFY(form->Graphics() == (Drawn{first, third}));
        QVERIFY(other->Graphics() == Drawn{second});
        second->SetParent(form);
        QVERIFY(form->Graphics() == (Drawn{first, second, third}));

        delete first;
        QVERIFY(form->Graphics() == (Drawn{second, third}));
        delete form;
        QVERIFY(second->Parent() == nullptr && third->Parent() == nullptr);
        delete other;
        delete second;
        delete third;
    }

    // The end of a control's widget still reaches the rest of Qt, here the accessibility cache.
    void controlEndReachesAccessibility()
    {
        auto* button = new TButton(Application);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button->Handle());
        QVERIFY(accessible);
        const QAccessible::Id id = QAccessible::uniqueId(accessible);
        QCOMPARE(QAccessible::accessibleInterface(id), accessible);

        delete button;
        QCOMPARE(QAccessible::accessibleInterface(id), nullptr);
    }

    // A grid reads as a table: its fixed row and column head the cells beyond them, which say
    // their text as it is now, and end with the grid.
    void gridReadsAsATable()
    {
        auto* grid = new TStringGrid(Application);
        grid->SetColCount(3);
        grid->SetRowCount(3);
        grid->SetCells(1, 0, "Имя");
        grid->SetCells(0, 1, "1");
        grid->SetCells(1, 1, "Ёж");
        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(grid->Handle());
        QVERIFY(table && table->tableInterface());
        QCOMPARE(table->role(), QAccessible::Table);
        QCOMPARE(table->childCount(), 9);
        QCOMPARE(table->tableInterface()->rowCount(), 2);
        QCOMPARE(table->tableInterface()->columnCount(), 2);
        QCOMPARE(table->tableInterface()->columnDescription(0), QString("Имя"));

        QAccessibleInterface* cell = table->tableInterface()->cellAt(0, 0);
        QVERIFY(cell && cell->tableCellInterface());
        QCOMPARE(cell->role(), QAccessible::Cell);
        QCOMPARE(cell->text(QAccessible::Name), QString("Ёж"));
        QCOMPARE(table->indexOfChild(cell), 4);
        QCOMPARE(table->child(4), cell);
        QCOMPARE(cell->tableCellInterface()->rowIndex(), 0);
        QCOMPARE(cell->tableCellInterface()->columnIndex(), 0);
        const QList<QAccessibleInterface*> column = cell->tableCellInterface()->columnHeaderCells();
        const QList<QAccessibleInterface*> row = cell->tableCellInterface()->rowHeaderCells();
        QCOMPARE(column.size(), 1);
        QCOMPARE(column[0]->role(), QAccessible::ColumnHeader);
        QCOMPARE(column[0]->text(QAccessible::Name), QString("Имя"));
        QCOMPARE(row.size(), 1);
        QCOMPARE(row[0]->role(), QAccessible::RowHeader);
        QCOMPARE(row[0]->text(QAccessible::Name), QString("1"));

        grid->SetCells(1, 1, "Ёлка");
        QCOMPARE(cell->text(QAccessible::Name), QString("Ёлка"));
        const QAccessible::Id id = QAccessible::uniqueId(cell);
        delete grid;
        QCOMPARE(QAccessible::accessibleInterface(id), nullptr);
    }

    void realMessageBox_data()
    {
        QTest::addColumn<unsigned>("flags");
        QTest::addColumn<QString>("press");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<int>("result");
        const unsigned question = MB_YESNO | MB_ICONQUESTION | MB_TASKMODAL;
        const QStringList yesNo = {"Да", "Нет"};
        QTest::newRow("question, Да") << question << "Да" << int(QMessageBox::Question) << yesNo << IDYES;
        QTest::newRow("question, Нет") << question << "Нет" << int(QMessageBox::Question) << yesNo << IDNO;
        QTest::newRow("question, Escape") << question << Escape << int(QMessageBox::Question) << yesNo << IDNO;
        QTest::newRow("error, OK") << (MB_OK | MB_ICONSTOP) << "OK" << int(QMessageBox::Critical) << QStringList{"OK"} << IDOK;
        QTest::newRow("plain, OK") << MB_OK << "OK" << int(QMessageBox::NoIcon) << QStringList{"OK"} << IDOK;
        QTest::newRow("plain, Escape") << MB_OK << Escape << int(QMessageBox::NoIcon) << QStringList{"OK"} << IDOK;
    }
    // The box as a person sees it: it blocks the program's windows but not its clock, and
    // answers with the button pressed.
    void realMessageBox()
    {
        QFETCH(unsigned, flags);
        QFETCH(QString, press);
        QFETCH(int, icon);
        QFETCH(QStringList, buttons);
        QFETCH(int, result);
        const String text = "Пока <b>рекордов</b> нет\nи не было";
        const String caption = "Увы !";

        // Another window of the program, whose button counts the clicks that reach it.
        TForm form(nullptr, bsSingle);
        form.SetClientWidth(200);
        form.SetClientHeight(100);
        auto* button = new TButton(&form);
        button->SetParent(&form);
        button->SetBounds(10, 10, 75, 25);
        int clicks = 0;
        button->OnClick = [&](TObject*) { ++clicks; };
        form.Show();
        QWindow* window = form.Handle()->windowHandle();
        const QPoint onButton = button->Handle()->mapTo(form.Handle(), button->Handle()->rect().center());
        QTest::mouseClick(window, Qt::LeftButton, {}, onButton);
        QCOMPARE(clicks, 1);

        // What the box shows, read once it is open; then the form's button is clicked.
        QPointer<QMessageBox> box;
        bool found = false, activeModal = false;
        QString shownCaption, shownText;
        Qt::TextFormat format = Qt::AutoText;
        int shownIcon = -1;
        Qt::WindowModality modality = Qt::NonModal;
        QStringList shownButtons;
        int clicksWhileOpen = -1;
        QTimer look;
        look.setSingleShot(true);
        connect(&look, &QTimer::timeout, [&] {
            box = OpenBox();
            if (!box)
                return;
            found = true;
            activeModal = QApplication::activeModalWidget() == box;
            shownCaption = box->windowTitle();
            shownText = box->text();
            format = box->textFormat();
            shownIcon = int(box->icon());
            modality = box->windowModality();
            for (QPushButton* b : ButtonsLeftToRight(box))
                shownButtons << b->text();
            QTest::mouseClick(window, Qt::LeftButton, {}, onButton);
            clicksWhileOpen = clicks;
        });
        look.start(0);

        // The clock ticks on while the box is open; its third tick presses the answer.
        TTimer clock(nullptr);
        clock.SetInterval(10);
        int ticksWhileOpen = 0;
        clock.OnTimer = [&](TObject*) {
            if (box && box->isVisible() && ++ticksWhileOpen == 3)
                Press(box, press);
        };

        // Closes a box nobody answered, so that a fault fails this test instead of hanging it.
        bool timedOut = false;
        QTimer watchdog;
        watchdog.setSingleShot(true);
        connect(&watchdog, &QTimer::timeout, [&] {
            timedOut = true;
            if (QMessageBox* open = OpenBox())
                open->done(0);
        });
        watchdog.start(10000);

        const int answer = MessageBoxA(nullptr, text, caption, flags);

        QVERIFY2(found, "no box was open");
        QVERIFY2(!timedOut, "the box did not close on its third clock tick");
        QCOMPARE(shownCaption, QString::fromStdString(caption));
        QCOMPARE(shownText, QString::fromStdString(text));
        QCOMPARE(format, Qt::PlainText);
        QCOMPARE(shownIcon, icon);
        QVERIFY(activeModal);
        QCOMPARE(modality, Qt::ApplicationModal);
        QCOMPARE(shownButtons, buttons);
        QCOMPARE(clicksWhileOpen, 1);
        QCOMPARE(ticksWhileOpen, 3);
        QCOMPARE(answer, result);
        QCOMPARE(clicks, 1);
    }
};

GAME_TEST_MAIN(FormsTest)
#include "test_forms.moc"
