// SPDX-License-Identifier: MIT
// The main window as the program starts it: layout, menu, states, closing, error box.

#include "fixture.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QWidget>

#include <map>

class WindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<GameWindows> game;

private slots:
    void init() { game = std::make_unique<GameWindows>(); }
    void cleanup() { game.reset(); }

    void mainWindow()
    {
        QCOMPARE(Application->MainForm(), Form1);
        QCOMPARE(Form1->Caption(), String("Перекатень"));
        QCOMPARE(Form1->Left(), 280);
        QCOMPARE(Form1->Top(), 135);
        QCOMPARE(Form1->ClientWidth(), 513);
        QCOMPARE(Form1->ClientHeight(), 460);
        QCOMPARE(Form1->Color(), 14926721);
        QCOMPARE(Form1->ClientHandle()->palette().color(QPalette::Window), QColor(129, 195, 227));
        QCOMPARE(Form1->Font()->Name(), String("MS Sans Serif"));
        QCOMPARE(Form1->Font()->Size(), 8);
        QVERIFY(!Form1->Handle()->windowIcon().isNull());
        QVERIFY(!Form2->Handle()->windowIcon().isNull()); // the panel carries the icon too

        Form1->Show();
        QVERIFY(QTest::qWaitForWindowExposed(Form1->Handle()));
        // Fixed size: the window cannot be dragged larger or smaller.
        QCOMPARE(Form1->Handle()->minimumSize(), Form1->Handle()->maximumSize());
        QCOMPARE(Form1->ClientHandle()->mapTo(Form1->Handle(), QPoint(0, 0)).y(),
                 Form1->MainMenu1->Handle()->height());
    }

    void components_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("bounds");
        QTest::newRow("board") << "Image1" << QRect(8, 76, 497, 329);
        QTest::newRow("logo") << "Image2" << QRect(264, 16, 209, 57);
        QTest::newRow("pattern frame") << "Bevel1" << QRect(8, 8, 121, 74);
        QTest::newRow("pattern") << "Image7" << QRect(12, 10, 112, 70);
        QTest::newRow("left clockwise") << "BitBtn3" << QRect(128, 408, 40, 40);
        QTest::newRow("left anticlockwise") << "BitBtn4" << QRect(176, 408, 40, 40);
        QTest::newRow("right clockwise") << "BitBtn2" << QRect(312, 408, 40, 40);
        QTest::newRow("right anticlockwise") << "BitBtn1" << QRect(360, 408, 40, 40);
    }
    void components()
    {
        QFETCH(QString, name);
        QFETCH(QRect, bounds);
        const std::map<QString, TControl*> controls = {
            {"Image1", Form1->Image1}, {"Image2", Form1->Image2},   {"Bevel1", Form1->Bevel1},
            {"Image7", Form1->Image7}, {"BitBtn1", Form1->BitBtn1}, {"BitBtn2", Form1->BitBtn2},
            {"BitBtn3", Form1->BitBtn3}, {"BitBtn4", Form1->BitBtn4}};
        TControl* control = controls.at(name);
        QCOMPARE(QRect(control->Left(), control->Top(), control->Width(), control->Height()), bounds);
        QCOMPARE(control->Handle()->geometry(), bounds);
        QCOMPARE(control->Handle()->parentWidget(), Form1->ClientHandle());
        QVERIFY(!control->Handle()->isHidden());
    }

    void pictures()
    {
        QCOMPARE(Form1->Image1->Picture()->Width(), 497);
        QCOMPARE(Form1->Image1->Picture()->Height(), 329);
        QVERIFY(Form1->Image1->Stretch());
        QVERIFY(Form1->Image2->Picture()->IsMetafile());
        QVERIFY(Form1->Image2->Stretch());
        QCOMPARE(Form1->Image7->Picture()->Width(), 112);
        QCOMPARE(Form1->Image7->Picture()->Height(), 70);
        QVERIFY(!Form1->Image7->Stretch());
        QCOMPARE(Form1->Bevel1->Shape(), bsFrame);
        QVERIFY(Form2->ProgramIcon->Picture()->IsMetafile());
        // Balls lie above the board picture.
        const QObjectList children = Form1->ClientHandle()->children();
        QVERIFY(children.indexOf(Form1->Image1->Handle()) < children.indexOf(Balls(37)->Handle()));
        QVERIFY(children.indexOf(Form1->Image1->Handle()) < children.indexOf(Balls(0)->Handle()));
    }

    void buttonsDisabledAndGreyed()
    {
        for (TBitBtn* button : {Form1->BitBtn1, Form1->BitBtn2, Form1->BitBtn3, Form1->BitBtn4}) {
            QVERIFY(!button->Enabled());
            auto* push = static_cast<QPushButton*>(button->Handle());
            QVERIFY(!push->isEnabled());
            QVERIFY(push->text().isEmpty());
            QCOMPARE(push->iconSize(), QSize(32, 32));
            const QImage normal = push->icon().pixmap(32, 32, QIcon::Normal).toImage();
            const QImage greyed = push->icon().pixmap(32, 32, QIcon::Disabled).toImage();
            QVERIFY(normal != greyed);
        }
        QCOMPARE(Form1->BitBtn3->TabOrder(), 0);
        QCOMPARE(Form1->BitBtn1->TabOrder(), 3);
        QCOMPARE(Form1->BitBtn3->Handle()->nextInFocusChain(), Form1->BitBtn4->Handle());
        // A click on a disabled button does nothing.
        QTest::mouseClick(Form1->BitBtn3->Handle(), Qt::LeftButton);
        QVERIFY(Form1->Proverka());
        QCOMPARE(Balls(0)->Left(), 206);
    }

    void startState()
    {
        QVERIFY(!Form1->Timer1->Enabled());
        QCOMPARE(Form1->Timer1->Interval(), 1000u);
        QCOMPARE(Form1->Timer1->Tag(), 0);
        QCOMPARE(Form1->Image1->Tag(), 0);
        QVERIFY(!Form2->Visible());
        QCOMPARE(Form2->Left(), 278);
        QCOMPARE(Form2->Top(), 177);
        QCOMPARE(Form2->Caption(), String("Form2"));
        QCOMPARE(Form2->Color(), clBtnFace);
        const Qt::WindowFlags flags = Form2->Handle()->windowFlags();
        QVERIFY(flags & Qt::WindowTitleHint);
        QVERIFY(!(flags & (Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowMaximizeButtonHint)));
    }

    void menu()
    {
        QMenuBar* bar = Form1->MainMenu1->Handle();
        const QList<QAction*> top = bar->actions();
        QCOMPARE(top.size(), 2);
        QCOMPARE(top[0]->text(), QString("Игра"));
        QCOMPARE(top[1]->text(), QString("?"));
        QStringList commands, help;
        for (QAction* a : top[0]->menu()->actions())
            commands << a->text() + "|" + a->shortcut().toString();
        for (QAction* a : top[1]->menu()->actions())
            help << a->text() + "|" + a->shortcut().toString();
        QCOMPARE(commands, QStringList({"Новая|F2", "Рекорды|", "Выход|Alt+F4"}));
        QCOMPARE(help, QStringList({"Помощь|F1", "Tolvirex|", "О программе|"}));
        QCOMPARE(Form1->N3->ShortCut(), uint16_t(113));
        QCOMPARE(Form1->N6->ShortCut(), uint16_t(112));
        QCOMPARE(Form1->N5->ShortCut(), uint16_t(32883));
    }

    void exitClosesTheProgram_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("menu") << 0;
        QTest::newRow("Alt+F4") << 1;
        QTest::newRow("close button") << 2;
    }
    void exitClosesTheProgram()
    {
        QFETCH(int, how);
        Form1->Show();
        QVERIFY(QTest::qWaitForWindowActive(Form1->Handle()));
        bool ended = false;
        QMetaObject::Connection c = QObject::connect(qApp, &QCoreApplication::aboutToQuit, [&] { ended = true; });
        // Run the loop as the program does; the command ends it.
        QTimer::singleShot(0, [how] {
            if (how == 0)
                Form1->N5->Action()->trigger();
            else if (how == 1)
                QTest::keyClick(Form1->Handle(), Qt::Key_F4, Qt::AltModifier);
            else
                Form1->Handle()->close();
        });
        Watchdog watchdog(5000);
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(ended);
        QVERIFY(!Form1->Handle()->isVisible());
        QObject::disconnect(c);
    }

    // An exception that escapes a handler is shown in the standard error box; the program goes on.
    void handlerExceptionShownInErrorBox()
    {
        Form1->N4->OnClick = [](TObject*) { throw EFOpenError("Cannot open file vurma.rek"); };
        Form1->N4->Action()->trigger();
        QCOMPARE(game->boxes.size(), size_t(1));
        QCOMPARE(game->boxes[0].text, String("Cannot open file vurma.rek"));
        QCOMPARE(game->boxes[0].caption, String("Перекатень"));
        QCOMPARE(game->boxes[0].flags, MB_OK | MB_ICONSTOP);
        Form1->N4->Action()->trigger();
        QCOMPARE(game->boxes.size(), size_t(2));
    }
};

GAME_TEST_MAIN(WindowTest)
#include "test_window.moc"
