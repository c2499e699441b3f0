// SPDX-License-Identifier: MIT
// The program under load and faults: click floods during moves, two copies sharing the
// records file, and a records file it cannot use.

#include "board/play.h"
#include "files.h"
#include "fixture.h"

#include <QAction>
#include <QDir>
#include <QRandomGenerator>
#include <QTimer>

#include <sys/resource.h>

#include <csignal>
#include <cstring>

namespace {
TControl* L(int k) { return Slots(LeftSlots + k); }
TControl* R(int k) { return Slots(RightSlots + k); }

// Every ball stands on exactly one slot object, exactly on its position.
bool BallsOnSlots()
{
    std::vector<int> seen(BallCount, 0);
    for (int e = LeftSlots; e < RightSlots + RingSlots; ++e) {
        if (e == LeftSlots + 19 || e == RightSlots + 19)
            continue; // the shared slots, seen as R14 and L14
        const int b = Slots(e)->Tag();
        if (b < 0 || b >= BallCount || Balls(b)->Left() != Slots(e)->Left() || Balls(b)->Top() != Slots(e)->Top())
            return false;
        ++seen[size_t(b)];
    }
    return std::count(seen.begin(), seen.end(), 1) == BallCount;
}

void WinAndEnter(int seconds, const QString& name)
{
    OneMoveFromSolved(seconds);
    QTest::mouseClick(Form1->BitBtn3->Handle(), Qt::LeftButton);
    TypeName(name);
    QTest::mouseClick(PanelButton->Handle(), Qt::LeftButton);
}

bool PromptOpen() { return Form2->Visible() && NameEdit->Visible(); }
} // namespace

class HardeningTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ScratchDirectory> dir;
    std::unique_ptr<GameWindows> game;

private slots:
    void init()
    {
        dir = std::make_unique<ScratchDirectory>();
        game = std::make_unique<GameWindows>();
        seams::SetTickSource([ticks = uint32_t(0)]() mutable { return ticks += 10; });
    }
    void cleanup()
    {
        game.reset();
        dir.reset();
    }

    // Hundreds of commands fired at varying moments inside running moves.
    void clickFlood_data()
    {
        QTest::addColumn<quint32>("seed");
        for (quint32 seed : {1u, 2u, 3u, 4u})
            QTest::addRow("seed %u", seed) << seed;
    }
    void clickFlood()
    {
        QFETCH(quint32, seed);
        QRandomGenerator random(seed);
        game->answer = [&](const String&) { return random.bounded(2) ? IDYES : IDNO; };
        Form1->N3->Action()->trigger();
        TBitBtn* buttons[] = {Form1->BitBtn1, Form1->BitBtn2, Form1->BitBtn3, Form1->BitBtn4};
        TMenuItem* commands[] = {Form1->N3, Form1->N4, Form1->N6, Form1->Tolvirex1, Form1->N7};
        int fired = 0, deepest = 0;
        uint32_t ticks = 0;
        seams::SetTickSource([&] {
            deepest = std::max(deepest, MoveDepth());
            // Now and then, not at every look at the clock, so waits also pass undisturbed.
            if (fired < 400 && random.bounded(3) == 0) {
                ++fired;
                const int what = random.bounded(12);
                if (what < 8)
                    QTest::mouseClick(buttons[what % 4]->Handle(), Qt::LeftButton);
                else if (what < 11)
                    commands[random.bounded(5)]->Action()->trigger();
                else
                    Form1->Timer1Timer(nullptr);
            }
            return ticks += 1 + random.bounded(20);
        });
        QTest::mouseClick(Form1->BitBtn2->Handle(), Qt::LeftButton);
        QCOMPARE(fired, 400);
        QVERIFY(deepest > 10);
        QVERIFY(deepest <= MaxMoveDepth);
        QCOMPARE(MoveDepth(), 0);
        QVERIFY(BallsOnSlots());
    }

    // Closing during nested moves ends the program once every move has finished.
    void closeDuringNestedMoves()
    {
        Form1->N3Click(nullptr);
        std::vector<int> left, right;
        for (int k = 0; k < 20; ++k) {
            left.push_back(L(k)->Tag());
            right.push_back(R(k)->Tag());
        }
        int looks = 0;
        seams::SetTickSource([&, ticks = uint32_t(0)]() mutable {
            ++looks;
            if (looks == 2)
                QTest::mouseClick(Form1->BitBtn3->Handle(), Qt::LeftButton);
            if (looks == 4)
                QTest::mouseClick(Form1->BitBtn3->Handle(), Qt::LeftButton);
            if (looks == 6 && MoveDepth() == 3)
                Form1->N5->Action()->trigger();
            return ticks += 10;
        });
        QTimer::singleShot(0, [] { QTest::mouseClick(Form1->BitBtn2->Handle(), Qt::LeftButton); });
        Watchdog watchdog(10000);
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(Application->Terminated());
        QCOMPARE(MoveDepth(), 0);
        // The right ring turned once and the left twice, shared slots included.
        QVERIFY(BallsOnSlots());
        std::vector<int> leftNow;
        for (int k = 0; k < 20; ++k)
            leftNow.push_back(L(k)->Tag());
        QVERIFY(leftNow != left);
        QVERIFY(!Form1->Handle()->isVisible());
    }

    // Two copies of the program enter names into one records file at the same time, each
    // better than all before it: a press either stores its entry or is refused and retried.
    // The ten best of all must end up in the file, none lost, none twice.
    void twoCopiesAtOnce()
    {
        auto copy = [this](int first) {
            return [this, first] {
                // Clicks, and tells whether the other copy held the file: the open error in the box.
                auto refusedAfter = [this](TControl* button) {
                    game->boxes.clear();
                    QTest::mouseClick(button->Handle(), Qt::LeftButton);
                    return game->boxes.size() == 1 && (game->boxes[0].text == "Cannot open file vurma.rek" ||
                                                       game->boxes[0].text == "Cannot create file vurma.rek");
                };
                for (int i = 0; i < 40; ++i) {
                    const int time = first + 2 * (39 - i);
                    do
                        OneMoveFromSolved(time);
                    while (refusedAfter(Form1->BitBtn3)); // the end of game may find the file held too
                    if (!PromptOpen())
                        continue; // the other copy has stored ten better times
                    TypeName(QString("Игрок %1").arg(time));
                    while (refusedAfter(PanelButton) && PromptOpen())
                        ;
                    if (PromptOpen() || (!game->boxes.empty() && game->boxes[0].text != "Cannot open file vurma.rek"))
                        return 20; // neither stored nor refused
                }
                return 0;
            };
        };
        WriteFile(Times({1000}));
        const pid_t first = StartChild(copy(1));
        const pid_t second = StartChild(copy(2));
        const std::vector<int> status = {WaitChild(first), WaitChild(second)};
        QCOMPARE(status, std::vector<int>({0, 0}));
        QByteArray expected;
        for (int t = 1; t <= 10; ++t)
            expected += Bytes(MakeRecord(QString("Игрок %1").arg(t).toStdString(), t));
        QCOMPARE(ReadFile(), expected);
    }

    void fileHeldWhileTheOtherWaits()
    {
        WriteFile(Times({10, 20}));
        LockHolder other;
        QVERIFY(other.Holding());
        Form1->N4->Action()->trigger();
        OneMoveFromSolved(5);
        QTest::mouseClick(Form1->BitBtn3->Handle(), Qt::LeftButton); // the end of game can't read it
        QCOMPARE(game->boxes.size(), size_t(2));
        QCOMPARE(game->boxes[0].text, String("Cannot open file vurma.rek"));
        QCOMPARE(game->boxes[1].text, String("Cannot open file vurma.rek"));
        QVERIFY(!Form2->Visible());
        other.Release();
        WinAndEnter(5, "Потом");
        QCOMPARE(ReadFile(), Times({5, 10, 20}).replace(0, RecordSize, Bytes(MakeRecord("Потом", 5))));
    }

    // The program killed after each step that touches the disk while it stores a name: the
    // next open sees the whole old table or the whole new one, byte for byte, and the open
    // that may write leaves that table on the disk.
    void killedAtEveryStep_data()
    {
        QTest::addColumn<QByteArray>("before"); // empty: no file yet
        QTest::addColumn<int>("time");
        QTest::newRow("new file") << QByteArray() << 42;
        QTest::newRow("growing table") << Times({10, 20, 30}) << 15;
        QTest::newRow("full table") << Times({10, 20, 30, 40, 50, 60, 70, 80, 90, 100}) << 45;
        QTest::newRow("full table and stray bytes") << Times({10, 20, 30, 40, 50, 60, 70, 80, 90, 100}) + "stray"
                                                    << 5;
    }
    void killedAtEveryStep()
    {
        QFETCH(QByteArray, before);
        QFETCH(int, time);
        const auto restore = [&] {
            for (const QString& name : QDir().entryList(QDir::Files))
                QFile::remove(name);
            if (!before.isEmpty())
                WriteFile(before);
        };
        // Stores the name, killed after the given step; ends with the number of steps taken.
        const auto store = [time](int killAfter) {
            return InChild([time, killAfter] {
                OneMoveFromSolved(time);
                QTest::mouseClick(Form1->BitBtn3->Handle(), Qt::LeftButton);
                TypeName("Новый");
                int steps = 0;
                seams::SetFileStepHook([&](const char* step) {
                    if (strcmp(step, "exists") != 0 && ++steps == killAfter)
                        raise(SIGKILL);
                    return true;
                });
                QTest::mouseClick(PanelButton->Handle(), Qt::LeftButton);
                return PromptOpen() ? 200 : steps;
            });
        };
        // What an open sees: the table it reads, or no file.
        const auto seen = [](uint16_t mode) {
            if (!FileExists(RecordsFileName))
                return QByteArray();
            RecordsFile file(mode);
            QByteArray table;
            for (int k = 0; k < file.Count(); ++k)
                table += Bytes(file.Read(k));
            return table;
        };

        restore();
        const int steps = store(0);
        QVERIFY(steps > 3 && steps < 200);
        const QByteArray after = ReadFile();
        const QByteArray oldTable = before.left(before.size() / RecordSize * RecordSize);
        const QByteArray newTable = after.left(std::min(int(after.size()), 10 * RecordSize));
        QVERIFY(after != before);

        int sawOld = 0, sawNew = 0;
        for (int k = 1; k <= steps; ++k) {
            restore();
            QCOMPARE(store(k), -1);
            const QByteArray read = seen(fmOpenRead);
            QVERIFY2(read == oldTable || read == newTable, qPrintable(QString("killed after step %1").arg(k)));
            QCOMPARE(seen(fmOpenReadWrite), read);
            QCOMPARE(ReadFile(), read == newTable ? after : before);
            QVERIFY(!QFileInfo::exists("vurma.rek.journal"));
            ++(read == newTable ? sawNew : sawOld);
        }
        QVERIFY(sawOld > 0 && sawNew > 0);
    }

    // Two copies find no file; one goes on to store its entry while the other waits between
    // its test and its creation. Both entries are kept.
    void twoCopiesCreateTheFile()
    {
        int checked[2], go[2];
        QVERIFY(pipe(checked) == 0 && pipe(go) == 0);
        const pid_t second = StartChild([&] {
            OneMoveFromSolved(20);
            QTest::mouseClick(Form1->BitBtn3->Handle(), Qt::LeftButton);
            TypeName("Второй");
            bool held = false;
            seams::SetFileStepHook([&](const char* step) {
                if (!held && strcmp(step, "exists") == 0) {
                    held = true;
                    char c = 'c';
                    (void)!write(checked[1], &c, 1);
                    (void)!read(go[0], &c, 1);
                }
                return true;
            });
            QTest::mouseClick(PanelButton->Handle(), Qt::LeftButton);
            return held && game->boxes.empty() && !PromptOpen() ? 0 : 1;
        });
        char c;
        QCOMPARE(read(checked[0], &c, 1), 1);
        QVERIFY(!FileExists(RecordsFileName));
        WinAndEnter(10, "Первый");
        QCOMPARE(write(go[1], &c, 1), 1);
        QCOMPARE(WaitChild(second), 0);
        QCOMPARE(ReadFile(), Table({{"Первый", 10}, {"Второй", 20}}));
        for (int fd : {checked[0], checked[1], go[0], go[1]})
            close(fd);
    }

    // A records file that is a link to a table elsewhere: the link stays, its target is rewritten.
    void recordsFileIsALink()
    {
        QVERIFY(QDir().mkdir("shared"));
        QFile target("shared/table.rek");
        QVERIFY(target.open(QIODevice::WriteOnly));
        target.write(Times({10, 30}));
        target.close();
        QVERIFY(QFile::link("shared/table.rek", RecordsFileName));
        WinAndEnter(20, "Ссылка");
        QVERIFY(QFileInfo(RecordsFileName).isSymLink());
        QVERIFY(target.open(QIODevice::ReadOnly));
        QCOMPARE(target.readAll(), Times({10, 20, 30}).replace(RecordSize, RecordSize, Bytes(MakeRecord("Ссылка", 20))));
        QCOMPARE(QDir().entryList(QDir::Files | QDir::System), QStringList({RecordsFileName}));
        QCOMPARE(QDir("shared").entryList(QDir::Files), QStringList({"table.rek"}));
    }

    void recordsFileIsAFolder()
    {
        QVERIFY(QDir().mkdir(RecordsFileName));
        Form1->N4->Action()->trigger();
        QCOMPARE(game->boxes.size(), size_t(1));
        QCOMPARE(game->boxes[0].text, String("Пока рекордов нет"));
        WinAndEnter(5, "Папка");
        QCOMPARE(game->boxes.size(), size_t(2));
        QCOMPARE(game->boxes[1].text, String("Cannot create file vurma.rek"));
        QVERIFY(PromptOpen());
        QVERIFY(QFileInfo(RecordsFileName).isDir());
    }

    void readOnlyWorkingDirectory()
    {
        QFile::setPermissions(".", QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
        const int status = InChild(
            [this] {
                WinAndEnter(5, "Нельзя");
                const bool reported = game->boxes.size() == 1 && game->boxes[0].text == "Cannot create file vurma.rek";
                return reported && PromptOpen() && !FileExists(RecordsFileName) ? 0 : 1;
            },
            true);
        QCOMPARE(status, 0);
    }
};

GAME_TEST_MAIN(HardeningTest)
#include "test_hardening.moc"
