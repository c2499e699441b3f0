// SPDX-License-Identifier: MIT
// The panel window's information screens: help, the project note and the about screen.

#include "files.h"
#include "fixture.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include <cmath>
#include <map>

namespace {

enum Screen { Help, Note, About };

void Choose(Screen screen)
{
    TMenuItem* items[] = {Form1->N6, Form1->Tolvirex1, Form1->N7};
    items[screen]->Action()->trigger();
}

// Screens listed as "help,about,..." in the order they are chosen.
void ChooseAll(const QString& screens)
{
    const QStringList names = {"help", "note", "about"};
    for (const QString& name : screens.split(',', Qt::SkipEmptyParts))
        Choose(Screen(names.indexOf(name)));
}

struct PanelScreen {
    const char* caption;
    QSize client;
    TColor colour;
};
const PanelScreen Screens[] = {
    {"Помощь", {295, 320}, clWhite},
    {"Tolvirex", {330, 190}, clBtnFace},
    {"О программе", {296, 170}, clBtnFace},
};

const char* const HelpText =
    "   Цель игры - расставить в кольцах шарики одинакового  цвета  рядом  друг  с  другом. На рисунке-образце  "
    "в левом  верхнем углу показано  где должны располагаться шари- ки соответствующего цвета.  Перестановка "
    "шариков осуществляется поворотами всей цепочки шариков, расставленных по окруж- ности.  Поворот  делается "
    "нажатием кнопки. Под  каждым  кольцом  по  две кнопки,  на которых  указано  направление   вращения "
    "шариков в соответствующем кольце.\n   Удачного досуга!";
const char* const NoteText = "        Проект Tolvirex - это набор логических игр\n"
                             "и головоломок,  как  известных,  так  и  не  очень,\n"
                             "реализованных  в виде  компьютерных программ.\n"
                             "Данная программа - одна из них.              ";

constexpr TColor CarriedOver = -1; // the colour the last screen that set it left

// A control as a screen leaves it. Hidden ones only need to be hidden.
struct Shown {
    const char* control;
    bool visible;
    QRect bounds = {};
    const char* text = nullptr;
    const char* font = nullptr;
    int size = 0;
    TFontStyles style = 0;
    TColor colour = clWindowText;
};

const std::vector<Shown> Layouts[] = {
    // Help
    {
        {"PanelImage", true, {16, 10, 80, 50}},
        {"TitleLabel", true, {105, 25, 180, 30}, "Перекатень", "MS Sans Serif", 14, 0, CarriedOver},
        {"PanelButton", true, {88, 278, 120, 25}, "Закрыть"}, // its font carries over
        {"TextLabel", true, {12, 68, 270, 200}, HelpText, "Arial", 10},
        {"ProgramIcon", false},
        {"SymbolLabel", false},
        {"LineLabel", false},
        {"PanelBevel", false},
        {"RecordGrid", false},
        {"NameEdit", false},
    },
    // Project note
    {
        {"PanelImage", true, {85, 0, 160, 50}},
        {"TextLabel", true, {12, 62, 310, 75}, NoteText, "Arial", 10},
        {"PanelBevel", true, {5, 52, 320, 95}},
        {"PanelButton", true, {127, 155, 75, 25}, "OK", "MS Sans Serif", 8},
        {"TitleLabel", false},
        {"SymbolLabel", false},
        {"LineLabel", false},
        {"RecordGrid", false},
        {"NameEdit", false},
        {"ProgramIcon", false},
    },
    // About
    {
        {"PanelButton", true, {110, 135, 75, 25}, "OK", "MS Sans Serif", 10},
        {"PanelBevel", true, {8, 8, 280, 120}},
        {"ProgramIcon", true, {15, 16, 65, 57}},
        {"TextLabel", true, {88, 52, 200, 25}, "Головоломка для досуга", "Arial", 12},
        {"TitleLabel", true, {85, 20, 200, 30}, "Перекатень", "MS Sans Serif", 14, fsBold, clMaroon},
        {"SymbolLabel", true, {25, 80, 20, 40}, "г", "Symbol", 14, fsBold},
        {"LineLabel", true, {63, 84, 220, 40}, "Кравцов А.В.     г.Томск", "MS Sans Serif", 10, fsBold},
        {"PanelImage", false},
        {"RecordGrid", false},
        {"NameEdit", false},
    },
};

TControl* Control(const QString& name)
{
    const std::map<QString, TControl*> controls = {
        {"PanelImage", PanelImage},   {"PanelButton", PanelButton}, {"PanelBevel", PanelBevel},
        {"TextLabel", TextLabel},     {"TitleLabel", TitleLabel},   {"SymbolLabel", SymbolLabel},
        {"LineLabel", LineLabel},     {"RecordGrid", RecordGrid},   {"NameEdit", NameEdit},
        {"ProgramIcon", Form2->ProgramIcon}};
    return controls.at(name);
}

String CaptionOf(TControl* control)
{
    if (auto* label = dynamic_cast<TLabel*>(control))
        return label->Caption();
    return static_cast<TButton*>(control)->Caption();
}

// How the screens' colours look on this system.
QColor Rendered(TColor colour)
{
    switch (colour) {
    case clBtnFace: return QApplication::palette().color(QPalette::Window);
    case clWindowText: return QApplication::palette().color(QPalette::WindowText);
    case clMaroon: return QColor(128, 0, 0);
    case clWhite: return Qt::white;
    default: return Qt::black;
    }
}

int PixelHeight(int points) { return int(std::lround(points * 96.0 / 72.0)); }

// Runs inside a test function: QVERIFY returns from here, the caller checks QTest::currentTestFailed.
void VerifyScreen(Screen screen)
{
    const PanelScreen& expected = Screens[screen];
    QVERIFY(Form2->Visible());
    QVERIFY(Form2->Handle()->isVisible());
    QCOMPARE(Form2->Caption(), String(expected.caption));
    QCOMPARE(QSize(Form2->ClientWidth(), Form2->ClientHeight()), expected.client);
    QCOMPARE(Form2->Color(), expected.colour);
    QCOMPARE(Form2->ClientHandle()->palette().color(QPalette::Window), Rendered(expected.colour));

    for (const Shown& row : Layouts[screen]) {
        TControl* control = Control(row.control);
        QWidget* widget = control->Handle();
        const QByteArray where = QByteArray(Screens[screen].caption) + ": " + row.control;
        if (!row.visible) {
            QVERIFY2(!control->Visible(), where.constData());
            QVERIFY2(!widget->isVisible(), where.constData());
            continue;
        }
        QVERIFY2(control->Parent() == Form2, where.constData());
        QVERIFY2(widget->parentWidget() == Form2->ClientHandle(), where.constData());
        QVERIFY2(control->Visible() && widget->isVisible(), where.constData());
        QCOMPARE(QRect(control->Left(), control->Top(), control->Width(), control->Height()), row.bounds);
        QCOMPARE(widget->geometry(), row.bounds);
        if (row.text)
            QCOMPARE(CaptionOf(control), String(row.text));
        if (row.font) {
            QCOMPARE(control->Font()->Name(), String(row.font));
            QCOMPARE(control->Font()->Size(), row.size);
            QCOMPARE(control->Font()->Style(), row.style);
            QCOMPARE(widget->font().pixelSize(), PixelHeight(row.size));
            QCOMPARE(widget->font().bold(), bool(row.style & fsBold));
            if (row.colour != CarriedOver) {
                QCOMPARE(control->Font()->Color(), row.colour);
                QCOMPARE(widget->palette().color(QPalette::WindowText), Rendered(row.colour));
            }
        }
    }
}

// Counts the times a window is hidden.
class HideCounter : public QObject {
public:
    int hides = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Hide)
            ++hides;
        return false;
    }
};

} // namespace

class PanelTest : public QObject {
    Q_OBJECT

    std::unique_ptr<GameWindows> game;

private slots:
    void init() { game = std::make_unique<GameWindows>(); }
    void cleanup() { game.reset(); }

    // Every pair of screens in a row, and each screen on a fresh panel. Between the two the
    // user has moved and resized the panel: the second screen restores its own size only.
    void screenLayout_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("screen");
        const char* names[] = {"help", "note", "about"};
        for (int screen = Help; screen <= About; ++screen) {
            QTest::addRow("%s", names[screen]) << QString() << screen;
            for (const char* before : names)
                QTest::addRow("%s then %s", before, names[screen]) << QString(before) << screen;
        }
    }
    void screenLayout()
    {
        QFETCH(QString, before);
        QFETCH(int, screen);
        QPoint position = Form2->Handle()->pos();
        if (!before.isEmpty()) {
            ChooseAll(before);
            Form2->Handle()->resize(500, 400);
            Form2->Handle()->move(300, 200);
            position = QPoint(300, 200);
        }
        Choose(Screen(screen));
        VerifyScreen(Screen(screen));
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(Form2->Handle()->pos(), position);
        if (screen != About) // the about screen leaves the focus alone
            QVERIFY(QTest::qWaitForWindowActive(Form2->Handle()));
    }

    void pictures()
    {
        Choose(Help);
        QCOMPARE(PanelImage->Picture()->data(), Form1->Image7->Picture()->data());
        QVERIFY(PanelImage->Stretch());
        Choose(Note);
        QCOMPARE(PanelImage->Picture()->data(), Form1->Image2->Picture()->data());
        Choose(About);
        QVERIFY(Form2->ProgramIcon->Picture()->IsMetafile());
        QVERIFY(Form2->ProgramIcon->Stretch());
        // The main window's pictures stay as they were.
        QCOMPARE(Form1->Image7->Picture()->Width(), 112);
        QVERIFY(Form1->Image2->Picture()->IsMetafile());
    }

    void textsFit()
    {
        Choose(Help);
        auto* help = static_cast<QLabel*>(TextLabel->Handle());
        QVERIFY(help->wordWrap());
        // Wrapped within its width, the help text needs no more than the label's height.
        QVERIFY2(help->heightForWidth(270) <= 200, QByteArray::number(help->heightForWidth(270)));
        QVERIFY(!TextLabel->Handle()->autoFillBackground()); // transparent on the white panel

        Choose(Note);
        // Each of the four lines fits the label's width, so none wraps.
        const int lineHeight = QFontMetrics(TextLabel->Handle()->font()).lineSpacing();
        QCOMPARE(static_cast<QLabel*>(TextLabel->Handle())->heightForWidth(310), 4 * lineHeight);

        Choose(About);
        QCOMPARE(SymbolLabel->DisplayedText(), String("©"));
        QCOMPARE(static_cast<QLabel*>(SymbolLabel->Handle())->text(), QString("©"));
        auto* credit = static_cast<QLabel*>(LineLabel->Handle());
        QCOMPARE(credit->heightForWidth(220), QFontMetrics(credit->font()).lineSpacing());
        QCOMPARE(static_cast<QPushButton*>(PanelButton->Handle())->text(), QString("OK"));
    }

    // What help does not set itself comes from the screens before it.
    void helpCarriesOver_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<TColor>("titleColour");
        QTest::addColumn<int>("buttonSize");
        QTest::newRow("first screen") << "" << clWindowText << 8;
        QTest::newRow("after about") << "about" << clMaroon << 10;
        QTest::newRow("after note") << "note" << clWindowText << 8;
        QTest::newRow("after prompt") << "prompt" << clBlack << 8;
        QTest::newRow("about, note") << "about,note" << clMaroon << 8;
        QTest::newRow("note, about") << "note,about" << clMaroon << 10;
        QTest::newRow("about, prompt") << "about,prompt" << clBlack << 10;
        QTest::newRow("prompt, about") << "prompt,about" << clMaroon << 10;
    }
    void helpCarriesOver()
    {
        QFETCH(QString, before);
        QFETCH(TColor, titleColour);
        QFETCH(int, buttonSize);
        for (const QString& step : before.split(',', Qt::SkipEmptyParts)) {
            if (step == "prompt")
                Form1->VvImya();
            else
                ChooseAll(step);
        }
        Choose(Help);
        QCOMPARE(TitleLabel->Font()->Color(), titleColour);
        QCOMPARE(TitleLabel->Handle()->palette().color(QPalette::WindowText), Rendered(titleColour));
        QCOMPARE(PanelButton->Font()->Size(), buttonSize);
        QCOMPARE(PanelButton->Handle()->font().pixelSize(), PixelHeight(buttonSize));
        QCOMPARE(PanelButton->Font()->Name(), String("MS Sans Serif"));
        QCOMPARE(TitleLabel->Font()->Style(), 0u);
    }

    void noteRelaysAnOpenPanelInPlace()
    {
        Form1->Show();
        Choose(Help);
        QVERIFY(QTest::qWaitForWindowActive(Form2->Handle()));
        Form1->SetFocus();
        QVERIFY(QTest::qWaitForWindowActive(Form1->Handle()));
        HideCounter counter;
        Form2->Handle()->installEventFilter(&counter);
        Choose(Note);
        QCOMPARE(counter.hides, 0);
        VerifyScreen(Note);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(QTest::qWaitForWindowActive(Form2->Handle()));
        // Help and about take the panel down first.
        Choose(About);
        QCOMPARE(counter.hides, 1);
        Choose(Help);
        QCOMPARE(counter.hides, 2);
        Form2->Handle()->removeEventFilter(&counter);
    }

    // A screen chosen while the name prompt is open drops the name entry: the button only closes.
    void buttonClosesThePanel_data()
    {
        QTest::addColumn<int>("screen");
        QTest::newRow("help") << int(Help);
        QTest::newRow("note") << int(Note);
        QTest::newRow("about") << int(About);
    }
    void buttonClosesThePanel()
    {
        QFETCH(int, screen);
        NameEdit->SetParent(Form2);
        NameEdit->Show();
        Choose(Screen(screen));
        QVERIFY(Form2->Handle()->isVisible());
        QTest::mouseClick(PanelButton->Handle(), Qt::LeftButton);
        QVERIFY(!Form2->Visible());
        QVERIFY(!Form2->Handle()->isVisible());
        QVERIFY(game->boxes.empty());
        QVERIFY(!FileExists("vurma.rek"));
        // The controls keep their settings: the same screen comes back unchanged.
        Choose(Screen(screen));
        VerifyScreen(Screen(screen));
    }

    void mainWindowWorksWhilePanelIsOpen()
    {
        Form1->Show();
        QVERIFY(QTest::qWaitForWindowExposed(Form1->Handle()));
        Choose(Help);
        QVERIFY(QTest::qWaitForWindowActive(Form2->Handle()));
        Form1->SetFocus();
        QVERIFY(QTest::qWaitForWindowActive(Form1->Handle()));
        QTest::keyClick(Form1->Handle(), Qt::Key_F2);
        QCOMPARE(Form1->Image1->Tag(), 1);
        QVERIFY(Form1->Timer1->Enabled());
        QVERIFY(Form1->BitBtn3->Enabled());
        std::vector<int> leftRing;
        for (int k = 0; k < 20; ++k)
            leftRing.push_back(Slots(LeftSlots + k)->Tag());
        QTest::mouseClick(Form1->BitBtn3->Handle(), Qt::LeftButton); // turns the left ring
        QCOMPARE(Slots(LeftSlots + 1)->Tag(), leftRing[0]);
        QVERIFY(Form2->Handle()->isVisible());
        VerifyScreen(Help);
    }

    // A close request from the window manager does what the panel's button does. On the name
    // prompt it stores the entry, or keeps the prompt when the file cannot be written; on
    // the records table and the information screens it only hides the panel.
    void closeRequestDoesWhatTheButtonDoes()
    {
        ScratchDirectory dir;
        WriteFile(Times({50}));
        seams::SetTickSource([ticks = uint32_t(0)]() mutable { return ticks += 10; });
        OneMoveFromSolved(95);
        QTest::mouseClick(Form1->BitBtn3->Handle(), Qt::LeftButton);
        QCOMPARE(Form2->Caption(), String("Браво!"));
        TypeName("Ира");
        {
            LockHolder other;
            QVERIFY(other.Holding());
            Form2->Handle()->close();
            QCOMPARE(game->boxes.size(), size_t(1));
            QCOMPARE(game->boxes[0].caption, String("Перекатень"));
            QVERIFY(Form2->Visible() && Form2->Handle()->isVisible());
            QCOMPARE(Form2->Caption(), String("Браво!"));
            QVERIFY(NameEdit->Visible());
            QCOMPARE(NameEdit->Text(), String("Ира"));
        }
        QCOMPARE(ReadFile(), Times({50}));

        Form2->Handle()->close();
        const QByteArray stored = Times({50}) + Table({{"Ира", 95}});
        QCOMPARE(ReadFile(), stored);
        QVERIFY(Form2->Visible() && Form2->Handle()->isVisible());
        QCOMPARE(Form2->Caption(), String("Таблица рекордов"));
        QVERIFY(!NameEdit->Visible() && RecordGrid->Visible());
        QCOMPARE(RecordGrid->Cells(1, 2), String("Ира"));

        Form2->Handle()->close();
        QVERIFY(!Form2->Visible() && !Form2->Handle()->isVisible());
        for (Screen screen : {Help, Note, About}) {
            Choose(screen);
            QVERIFY(Form2->Handle()->isVisible());
            Form2->Handle()->close();
            QVERIFY2(!Form2->Visible() && !Form2->Handle()->isVisible(), Screens[screen].caption);
        }
        QCOMPARE(ReadFile(), stored);
        QCOMPARE(game->boxes.size(), size_t(1));
        QVERIFY(!Application->Terminated());
    }
};

GAME_TEST_MAIN(PanelTest)
#include "test_panel.moc"
