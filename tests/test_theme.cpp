// SPDX-License-Identifier: MIT
// The windows keep their own light colours on a dark desktop theme, and Qt's command-line
// options do not reach the game. The program here starts as from a dark desktop whose user
// typed "perekaten -reverse -style windows" (and the environment asks for that style too).

#include "files.h"
#include "fixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>

#include <algorithm>
#include <cmath>

namespace {

// WCAG 2 relative luminance and contrast ratio.
double Luminance(QColor c)
{
    const auto linear = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.red()) + 0.7152 * linear(c.green()) + 0.0722 * linear(c.blue());
}

double Contrast(QColor a, QColor b)
{
    const double x = Luminance(a), y = Luminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// On the screen as drawn: the area's ground is its median colour (text and marks cover less
// than half of it), and what is drawn on it stands out by the contrast that at least five
// pixels reach (a lone pixel is no text). Asked for dark marks, only darker pixels count.
double DrawnContrast(const QImage& shot, const QRect& area, bool darkMarks = false)
{
    std::vector<double> luminances;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            luminances.push_back(Luminance(shot.pixelColor(x, y)));
    std::sort(luminances.begin(), luminances.end());
    const double ground = luminances[luminances.size() / 2];
    std::vector<double> ratios;
    for (double l : luminances)
        if (!darkMarks || l < ground)
            ratios.push_back((std::max(l, ground) + 0.05) / (std::min(l, ground) + 0.05));
    if (ratios.size() < 5)
        return 1;
    std::sort(ratios.begin(), ratios.end(), std::greater<>());
    return ratios[4];
}

// The text areas a window shows: its labels, buttons and boxes with text, and the record
// table's header row and body. Frames are left out.
std::vector<std::pair<QString, QRect>> TextAreas(QWidget* window)
{
    std::vector<std::pair<QString, QRect>> areas;
    const auto add = [&](QWidget* w, const QString& name, QRect rect) {
        areas.push_back({name, QRect(w->mapTo(window, rect.topLeft()), rect.size())});
    };
    const TForm* form = Form1->Handle() == window ? static_cast<const TForm*>(Form1) : Form2;
    for (const TGraphicControl* graphic : form->Graphics())
        if (auto* label = dynamic_cast<const TLabel*>(graphic); label && label->Visible() && !label->Caption().empty())
            add(form->ClientHandle(), "label " + QString::fromStdString(label->DisplayedText()).left(12),
                QRect(label->Left(), label->Top(), label->Width(), label->Height()));
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisible())
            continue;
        if (auto* button = qobject_cast<QPushButton*>(w); button && !button->text().isEmpty())
            add(w, "button " + button->text(), w->rect().adjusted(4, 4, -4, -4));
        else if (auto* edit = qobject_cast<QLineEdit*>(w); edit && !edit->text().isEmpty())
            add(w, "box " + edit->text(), w->rect().adjusted(3, 3, -3, -3));
    }
    if (RecordGrid->Handle()->isVisible()) {
        const QRect inside = RecordGrid->Handle()->rect().adjusted(2, 2, -2, -2);
        const int header = RecordGrid->RowHeights(0);
        add(RecordGrid->Handle(), "table header", inside.adjusted(0, 0, 0, header - inside.height()));
        add(RecordGrid->Handle(), "table body", inside.adjusted(0, header + 1, 0, 0));
    }
    return areas;
}

} // namespace

class ThemeTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ScratchDirectory> dir;
    std::unique_ptr<GameWindows> game;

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

    void commandLineOptionsTakeNoEffect()
    {
        QVERIFY(QStyleFactory::keys().contains("Windows")); // the style asked for exists
        QCOMPARE(QApplication::layoutDirection(), Qt::LeftToRight);
        QCOMPARE(Form1->Handle()->layoutDirection(), Qt::LeftToRight);
        QCOMPARE(QApplication::style()->name(), QString("fusion"));
    }

    // Every colour group's text against the ground it is drawn on.
    void paletteTextContrasts()
    {
        const QPalette palette = QApplication::palette();
        const std::pair<QPalette::ColorRole, QPalette::ColorRole> pairs[] = {
            {QPalette::WindowText, QPalette::Window},      {QPalette::Text, QPalette::Base},
            {QPalette::ButtonText, QPalette::Button},      {QPalette::HighlightedText, QPalette::Highlight},
            {QPalette::ToolTipText, QPalette::ToolTipBase}};
        for (auto group : {QPalette::Active, QPalette::Inactive})
            for (const auto& [text, ground] : pairs)
                QVERIFY2(Contrast(palette.color(group, text), palette.color(group, ground)) >= 4.5,
                         qPrintable(QString("group %1, role %2").arg(group).arg(text)));
        // Disabled text is grey, yet still darker than the face it sits on.
        QVERIFY(Luminance(palette.color(QPalette::Disabled, QPalette::WindowText))
                < Luminance(palette.color(QPalette::Disabled, QPalette::Window)));
    }

    void screensText_data()
    {
        QTest::addColumn<int>("screen");
        QTest::newRow("help") << 0;
        QTest::newRow("project note") << 1;
        QTest::newRow("about") << 2;
        QTest::newRow("records table") << 3;
        QTest::newRow("name prompt") << 4;
    }
    void screensText()
    {
        QFETCH(int, screen);
        switch (screen) {
        case 0: Form1->N6Click(nullptr); break;
        case 1: Form1->Tolvirex1Click(nullptr); break;
        case 2: Form1->N7Click(nullptr); break;
        case 3:
            WriteFile(Times({10, 20, 30}));
            Form1->N4Click(nullptr);
            break;
        case 4:
            OneMoveFromSolved(95);
            QTest::mouseClick(Form1->BitBtn3->Handle(), Qt::LeftButton);
            QVERIFY(NameEdit->Visible());
            TypeName("Ира");
            break;
        }
        QVERIFY(Form2->Visible());
        QWidget* window = Form2->Handle();
        const QImage shot = window->grab().toImage();
        const auto areas = TextAreas(window);
        QVERIFY(areas.size() >= 2);
        for (const auto& [name, area] : areas) {
            const double ratio = DrawnContrast(shot, area);
            qInfo("%s: %.2f", qPrintable(name), ratio);
            QVERIFY2(ratio >= 4.5, qPrintable(name + QString(": %1").arg(ratio)));
        }
    }

    void ringButtonGlyphs()
    {
        Form1->N3Click(nullptr);
        const QImage shot = Form1->Handle()->grab().toImage();
        TBitBtn* const buttons[] = {Form1->BitBtn1, Form1->BitBtn2, Form1->BitBtn3, Form1->BitBtn4};
        for (int i = 0; i < 4; ++i) {
            TBitBtn* button = buttons[i];
            QVERIFY(button->Enabled());
            QWidget* w = button->Handle();
            const QRect area(w->mapTo(Form1->Handle(), QPoint(4, 4)), w->size() - QSize(8, 8));
            const double ratio = DrawnContrast(shot, area, true); // the black arrows
            qInfo("BitBtn%d: %.2f", i + 1, ratio);
            QVERIFY2(ratio >= 3, qPrintable(QString::number(ratio)));
        }
    }
};

int main(int argc, char** argv)
{
    char name[] = "perekaten", reverse[] = "-reverse", style[] = "-style", windows[] = "windows";
    char* arguments[] = {name, reverse, style, windows, nullptr};
    int count = 4;
    TApplication application(count, arguments);
    // A dark desktop theme, as the platform would hand it over.
    QPalette dark(QColor(45, 45, 45));
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::Text, QColor(220, 220, 220));
    QApplication::setPalette(dark);
    application.Initialize();
    application.SetTitle("Перекатень");
    ThemeTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_theme.moc"
