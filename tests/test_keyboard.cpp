// SPDX-License-Identifier: MIT
// Playing without a mouse, and what a screen reader is told about the buttons and the board.

#include "board/play.h"
#include "files.h"
#include "fixture.h"

#include <QAccessible>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>

namespace {
std::vector<int> RingTags(int first)
{
    std::vector<int> tags;
    for (int k = 0; k < RingSlots; ++k)
        tags.push_back(Slots(first + k)->Tag());
    return tags;
}

// The ring's balls one slot on: clockwise slot k takes what slot k - 1 held.
std::vector<int> Turned(const std::vector<int>& tags, Direction direction)
{
    std::vector<int> turned(tags.size());
    for (size_t k = 0; k < tags.size(); ++k)
        turned[k] = tags[(k + (direction == Clockwise ? tags.size() - 1 : 1)) % tags.size()];
    return turned;
}

// A control's interface; a graphic control's is the part of its window's client area where it
// stands.
QAccessibleInterface* AccessibleOf(TControl* control)
{
    if (control->Handle())
        return QAccessible::queryAccessibleInterface(control->Handle());
    QWidget* client = control->Parent()->ClientHandle();
    QAccessibleInterface* area = QAccessible::queryAccessibleInterface(client);
    const QRect place(client->mapToGlobal(QPoint(control->Left(), control->Top())), QSize(control->Width(), control->Height()));
    for (int i = 0; area && i < area->childCount(); ++i)
        if (QAccessibleInterface* part = area->child(i); part && !part->object() && part->rect() == place)
            return part;
    return nullptr;
}

QString AccessibleText(TControl* control, QAccessible::Text text)
{
    QAccessibleInterface* accessible = AccessibleOf(control);
    return accessible ? accessible->text(text) : QString("(none)");
}

const QString Solved = "На своих местах: зелёных 9 из 9, красных 10 из 10, жёлтых 9 из 9, синих 10 из 10";
} // namespace

class KeyboardTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ScratchDirectory> dir;
    std::unique_ptr<GameWindows> game;

    static QWidget* Focused() { return QApplication::focusWidget(); }
    // Until the panel has the keys. Qt's own wait would not wait: it counts the panel active
    // while the main window it belongs to is.
    static bool WaitForPanelActive()
    {
        return QTest::qWaitFor([] { return QApplication::activeWindow() == Form2->Handle(); });
    }
    static void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(Focused() ? Focused() : QApplication::activeWindow(), key, modifiers);
    }

    // The main window shown and active, a game dealt with F2.
    static void DealFromTheKeyboard()
    {
        Form1->Show();
        QVERIFY(QTest::qWaitForWindowActive(Form1->Handle()));
        QTest::keyClick(Form1->Handle(), Qt::Key_F2);
        QCOMPARE(Form1->Image1->Tag(), 1);
    }

private slots:
    void init()
    {
        dir = std::make_unique<ScratchDirectory>(); // a won game writes its records here
        game = std::make_unique<GameWindows>();
        uint32_t ticks = 0;
        seams::SetTickSource([ticks]() mutable { return ticks += 10; }); // a move ends at once
    }
    void cleanup()
    {
        game.reset();
        dir.reset();
    }

    // Left to right on the screen, round and back, passing over a disabled button.
    void tabOrder()
    {
        DealFromTheKeyboard();
        TForm1& f = *Form1;
        const std::vector<TBitBtn*> order = {f.BitBtn3, f.BitBtn4, f.BitBtn2, f.BitBtn1, f.BitBtn3};
        for (TBitBtn* button : order) {
            Press(Qt::Key_Tab);
            QCOMPARE(Focused(), button->Handle());
        }
        for (auto b = order.rbegin() + 1; b != order.rend(); ++b) {
            Press(Qt::Key_Backtab);
            QCOMPARE(Focused(), (*b)->Handle());
        }
        f.BitBtn4->SetEnabled(false);
        Press(Qt::Key_Tab);
        QCOMPARE(Focused(), f.BitBtn2->Handle());
        Press(Qt::Key_Backtab);
        QCOMPARE(Focused(), f.BitBtn3->Handle());
    }

    void keysTurnTheFocusedRing_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("keypad");
        QTest::addColumn<int>("ring");
        QTest::addColumn<int>("direction");
        QTest::newRow("Space, left clockwise") << 3 << int(Qt::Key_Space) << false << int(LeftRing) << int(Clockwise);
        QTest::newRow("Return, left anticlockwise") << 4 << int(Qt::Key_Return) << false << int(LeftRing)
                                                    << int(Anticlockwise);
        QTest::newRow("keypad Enter, right clockwise") << 2 << int(Qt::Key_Enter) << true << int(RightRing)
                                                       << int(Clockwise);
        QTest::newRow("Return, right anticlockwise") << 1 << int(Qt::Key_Return) << false << int(RightRing)
                                                     << int(Anticlockwise);
    }

    void keysTurnTheFocusedRing()
    {
        QFETCH(int, button);
        QFETCH(int, key);
        QFETCH(bool, keypad);
        QFETCH(int, ring);
        QFETCH(int, direction);
        DealFromTheKeyboard();
        TBitBtn* buttons[] = {nullptr, Form1->BitBtn1, Form1->BitBtn2, Form1->BitBtn3, Form1->BitBtn4};
        buttons[button]->Handle()->setFocus(Qt::TabFocusReason);
        QCOMPARE(Focused(), buttons[button]->Handle());
        const int first = ring == LeftRing ? LeftSlots : RightSlots;
        const int other = ring == LeftRing ? RightSlots : LeftSlots;
        const std::vector<int> before = RingTags(first);
        const std::vector<int> otherBefore = RingTags(other);
        Press(Qt::Key(key), keypad ? Qt::KeypadModifier : Qt::NoModifier);
        QCOMPARE(RingTags(first), Turned(before, Direction(direction))); // turned once, not twice
        // The other ring changed only in its two shared slots.
        const std::vector<int> otherAfter = RingTags(other);
        for (int k = 0; k < 14; ++k)
            QCOMPARE(otherAfter[size_t(k)], otherBefore[size_t(k)]);
        QCOMPARE(Focused(), buttons[button]->Handle());
        // Return with a modifier is not a press.
        Press(Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(RingTags(first), Turned(before, Direction(direction)));
    }

    // The panel's button takes Return while it has the focus, never from the name box.
    void returnOnThePanel()
    {
        Form1->N6Click(nullptr);
        QVERIFY(Form2->Visible());
        QVERIFY(WaitForPanelActive());
        PanelButton->Handle()->setFocus(Qt::TabFocusReason);
        Press(Qt::Key_Return);
        QVERIFY(!Form2->Visible());

        // A whole game won and named without the mouse.
        DealFromTheKeyboard();
        OneMoveFromSolved(5);
        Press(Qt::Key_Tab);
        QCOMPARE(Focused(), Form1->BitBtn3->Handle());
        Press(Qt::Key_Space);
        QVERIFY(Form2->Visible() && NameEdit->Visible());
        QVERIFY(WaitForPanelActive());
        QCOMPARE(Focused(), NameEdit->Handle());
        TypeName("Ёж");
        Press(Qt::Key_Return);
        QVERIFY(NameEdit->Visible());
        QCOMPARE(Form2->Caption(), String("Браво!"));
        Press(Qt::Key_Tab);
        QCOMPARE(Focused(), PanelButton->Handle());
        Press(Qt::Key_Return);
        QCOMPARE(Form2->Caption(), String("Таблица рекордов"));
        QCOMPARE(Q(RecordGrid->Cells(1, 1)), QString("Ёж"));
    }

    // Alt opens the menu bar, as in any desktop program; the arrows and Return pick an item.
    void menuFromTheKeyboard()
    {
        Form1->Show();
        QVERIFY(QTest::qWaitForWindowActive(Form1->Handle()));
        QTest::keyClick(Form1->Handle(), Qt::Key_Alt);
        QTest::keyClick(Form1->MainMenu1->Handle(), Qt::Key_Right); // from "Игра" to "?"
        QTest::keyClick(Form1->MainMenu1->Handle(), Qt::Key_Down);  // opens it at "Помощь"
        QWidget* menu = QApplication::activePopupWidget();
        QVERIFY(menu);
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
        QVERIFY(Form2->Visible());
        QCOMPARE(Form2->Caption(), String("Tolvirex"));
    }

    void buttonNames_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        QTest::newRow("BitBtn3") << 3 << "Левое кольцо по часовой стрелке"
                                 << "Повернуть левое кольцо на одну позицию по часовой стрелке";
        QTest::newRow("BitBtn4") << 4 << "Левое кольцо против часовой стрелки"
                                 << "Повернуть левое кольцо на одну позицию против часовой стрелки";
        QTest::newRow("BitBtn2") << 2 << "Правое кольцо по часовой стрелке"
                                 << "Повернуть правое кольцо на одну позицию по часовой стрелке";
        QTest::newRow("BitBtn1") << 1 << "Правое кольцо против часовой стрелки"
                                 << "Повернуть правое кольцо на одну позицию против часовой стрелки";
    }

    void buttonNames()
    {
        QFETCH(int, button);
        QFETCH(QString, name);
        QFETCH(QString, description);
        TBitBtn* buttons[] = {nullptr, Form1->BitBtn1, Form1->BitBtn2, Form1->BitBtn3, Form1->BitBtn4};
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(buttons[button]->Handle());
        QVERIFY(accessible);
        QCOMPARE(accessible->role(), QAccessible::Button);
        QCOMPARE(accessible->text(QAccessible::Name), name);
        QCOMPARE(accessible->text(QAccessible::Description), description);
    }

    // Qt's own texts are Russian, as the game's are, whatever the locale: the name box's menu.
    void contextMenuInRussian()
    {
        OneMoveFromSolved(5);
        QTest::mouseClick(Form1->BitBtn3->Handle(), Qt::LeftButton);
        QVERIFY(NameEdit->Visible());
        QWidget* box = NameEdit->Handle();
        QContextMenuEvent event(QContextMenuEvent::Keyboard, box->rect().center(), box->mapToGlobal(box->rect().center()));
        QApplication::sendEvent(box, &event);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QStringList texts;
        for (QAction* action : menu->actions())
            if (!action->isSeparator())
                texts << action->text().section('\t', 0, 0).remove('&');
        menu->close();
        // As Qt's Russian catalogue words them, whichever Qt it is ("Отменить действие" in 6.4).
        QStringList russian;
        for (const char* english : {"&Undo", "&Redo", "Cu&t", "&Copy", "&Paste", "Delete", "Select All"})
            russian << QCoreApplication::translate("QLineEdit", english).remove('&');
        QCOMPARE(texts, russian);
        for (const QString& text : texts)
            QVERIFY2(QRegularExpression("^[А-яЁё ]+$").match(text).hasMatch(), qPrintable(text));
    }

    // The board tells how far each colour is from its place, anew after the deal and each move.
    void boardDescription()
    {
        QCOMPARE(AccessibleText(Form1->Image1, QAccessible::Name), QString("Игровое поле"));
        QCOMPARE(AccessibleText(Form1->Image1, QAccessible::Description), Solved); // as first shown

        SeedRandom(); // the deal from calendar time 0, whose places test_play knows
        Form1->N3Click(nullptr);
        const QString dealt = "На своих местах: зелёных 3 из 9, красных 4 из 10, жёлтых 1 из 9, синих 1 из 10";
        QCOMPARE(AccessibleText(Form1->Image1, QAccessible::Description), dealt);
        QTest::mouseClick(Form1->BitBtn2->Handle(), Qt::LeftButton); // R8, ball 32, comes to R9
        QCOMPARE(AccessibleText(Form1->Image1, QAccessible::Description),
                 QString("На своих местах: зелёных 3 из 9, красных 4 из 10, жёлтых 1 из 9, синих 2 из 10"));

        OneMoveFromSolved(5);
        QTest::mouseClick(Form1->BitBtn3->Handle(), Qt::LeftButton);
        QCOMPARE(AccessibleText(Form1->Image1, QAccessible::Description), Solved);
    }
};

GAME_TEST_MAIN(KeyboardTest)
#include "test_keyboard.moc"
