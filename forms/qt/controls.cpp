// SPDX-License-Identifier: MIT
// The native controls as Qt's widgets: buttons and boxes Qt's own; and the timers.
#include "forms/peer.h"
#include "forms/qt/qt.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QValidator>

#include <algorithm>
#include <cmath>

// ---- Qt conversions shared by the layer ----

namespace forms {

QString Text(const String& text) { return QString::fromStdString(text); }

// The windows were laid out on the classic standard system colours, so they keep them on any
// desktop theme, a dark one included:
//   role                          system colour        RGB
//   Window, Button                button face          192,192,192
//   Base, AlternateBase           window               255,255,255
//   WindowText, Text, ButtonText  window/button text   0,0,0
//   Light, BrightText             3D highlight         255,255,255
//   Midlight                      3D light             223,223,223
//   Mid                           (face to shadow)     160,160,160
//   Dark                          3D shadow            128,128,128
//   Shadow                        3D dark shadow       0,0,0
//   Highlight, HighlightedText    selection            0,0,128 under 255,255,255
//   ToolTipBase, ToolTipText      info window          255,255,225 under 0,0,0
//   Link, LinkVisited             (hyperlinks)         0,0,255 and 128,0,128
//   disabled text, placeholder    grey text            128,128,128
namespace {
const QColor ButtonFace(192, 192, 192), WindowColour(255, 255, 255), WindowTextColour(0, 0, 0);
const QColor GreyText(128, 128, 128);
} // namespace

QPalette ClassicPalette()
{
    const std::pair<QPalette::ColorRole, QColor> roles[] = {
        {QPalette::Window, ButtonFace},          {QPalette::Button, ButtonFace},
        {QPalette::Base, WindowColour},          {QPalette::AlternateBase, WindowColour},
        {QPalette::WindowText, WindowTextColour}, {QPalette::Text, WindowTextColour},
        {QPalette::ButtonText, WindowTextColour}, {QPalette::BrightText, Qt::white},
        {QPalette::Light, Qt::white},            {QPalette::Midlight, QColor(223, 223, 223)},
        {QPalette::Mid, QColor(160, 160, 160)},  {QPalette::Dark, QColor(128, 128, 128)},
        {QPalette::Shadow, Qt::black},           {QPalette::Highlight, QColor(0, 0, 128)},
        {QPalette::HighlightedText, Qt::white},  {QPalette::ToolTipBase, QColor(255, 255, 225)},
        {QPalette::ToolTipText, Qt::black},      {QPalette::Link, QColor(0, 0, 255)},
        {QPalette::LinkVisited, QColor(128, 0, 128)}, {QPalette::PlaceholderText, GreyText},
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
        {QPalette::Accent, QColor(0, 0, 128)},
#endif
    };
    QPalette palette;
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        for (const auto& [role, colour] : roles)
            palette.setColor(group, role, colour);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, GreyText);
    return palette;
}

QColor ToQColor(TColor color)
{
    if (uint32_t(color) >> 24 == 0x80) {
        switch (color) {
        case clBtnFace: return ButtonFace;
        case clWindow: return WindowColour;
        case clWindowText: return WindowTextColour;
        case clBtnShadow: return QColor(128, 128, 128);
        case clBtnHighlight: return Qt::white;
        default: return Qt::black;
        }
    }
    return QColor(color & 0xFF, color >> 8 & 0xFF, color >> 16 & 0xFF);
}

QFont ToQFont(const TFont& font)
{
    QFont f;
    // Linux has no Symbol font: labels map its encoding to Unicode and draw it in a font
    // that has those characters.
    f.setFamilies({font.Name() == "Symbol" ? QStringLiteral("DejaVu Sans") : Text(font.Name())});
    f.setPixelSize(int(std::lround(font.Size() * 96.0 / 72.0)));
    f.setBold(font.Style() & fsBold);
    f.setItalic(font.Style() & fsItalic);
    f.setUnderline(font.Style() & fsUnderline);
    f.setStrikeOut(font.Style() & fsStrikeOut);
    return f;
}

} // namespace forms

using forms::Text;

namespace {

// ---- The widgets ----

// The widgets are made while their control is: they keep it as a TControl, drawn and clicked
// only once it is whole.

// Qt lets Return and Enter press only default buttons, which a TButton never is; a focused
// one takes them here. The style's focus mark is too faint to play by, so a clearer one is
// drawn over it.
class ButtonWidget : public QPushButton {
public:
    explicit ButtonWidget(TControl& button)
    {
        setAutoDefault(false);
        setDefault(false);
        QObject::connect(this, &QPushButton::clicked, [&button] {
            Application->Dispatch([&button] { static_cast<TButton&>(button).Click(); });
        });
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        if (!enter || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
            QPushButton::keyPressEvent(event);
            return;
        }
        if (!event->isAutoRepeat()) // as with Space, a held key presses once
            click();
    }

    void paintEvent(QPaintEvent* event) override
    {
        QPushButton::paintEvent(event);
        if (!hasFocus())
            return;
        QPainter painter(this);
        painter.setPen(QPen(palette().color(QPalette::ButtonText), 2, Qt::DotLine));
        painter.drawRect(rect().adjusted(4, 4, -4, -4));
    }
};

// The box holds only what the program can store as it is shown: the text composed (NFC),
// of that the characters AnsiPrintable allows, and no more of them than MaxLength. Typed or
// pasted, the rest is refused. The limit counts composed characters, so it is kept here and
// not by Qt, which would count a letter and its combining mark as two.
class AnsiValidator : public QValidator {
public:
    using QValidator::QValidator;
    int maxLength = 0;

    State validate(QString& input, int& pos) const override
    {
        QString kept = Kept(input);
        pos = std::min(int(Kept(input.left(pos)).size()), int(kept.size()));
        // Too long: what was just put in before the cursor loses its end.
        const int excess = maxLength > 0 ? int(kept.size()) - maxLength : 0;
        if (excess > 0) {
            const int from = std::max(0, pos - excess);
            kept.remove(from, excess);
            pos = from;
        }
        input = kept;
        return Acceptable;
    }

private:
    static QString Kept(const QString& text)
    {
        QList<uint> kept = text.normalized(QString::NormalizationForm_C).toUcs4();
        kept.removeIf([](uint c) { return !AnsiPrintable(char32_t(c)); });
        return QString::fromUcs4(reinterpret_cast<const char32_t*>(kept.constData()), kept.size());
    }
};

QLineEdit* NewEdit()
{
    auto* edit = new QLineEdit;
    edit->setValidator(new AnsiValidator(edit));
    return edit;
}

} // namespace

// ---- Controls ----

namespace forms::peer {

QWidget* NewControl(TControl& control, Kind kind)
{
    QWidget* widget = nullptr;
    switch (kind) {
    case Kind::Button: widget = new ButtonWidget(control); break;
    case Kind::Edit: widget = NewEdit(); break;
    case Kind::Grid: widget = NewGrid(control); break;
    }
    widget->hide(); // shown once it has a parent
    return widget;
}

void DestroyControl(QWidget* control) { delete control; }

void SetParent(QWidget* control, QWidget* window) { control->setParent(window); }

void SetBounds(QWidget* control, int left, int top, int width, int height) { control->setGeometry(left, top, width, height); }

void SetVisible(QWidget* control, bool visible) { control->setVisible(visible); }

void SetEnabled(QWidget* control, bool enabled) { control->setEnabled(enabled); }

void SetFont(QWidget* control, const TFont& font)
{
    control->setFont(ToQFont(font));
    QPalette palette;
    const QColor color = ToQColor(font.Color());
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::ButtonText, color);
    palette.setColor(QPalette::Text, color);
    control->setPalette(palette);
}

void Invalidate(QWidget* control) { control->update(); }

void SetText(QWidget* control, const String& text)
{
    if (auto* button = qobject_cast<QPushButton*>(control))
        button->setText(Text(text));
    else if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->setText(Text(text));
    else
        SetTitle(control, text);
}

String BoxText(QWidget* edit) { return static_cast<QLineEdit*>(edit)->text().toStdString(); }

void SetTabOrder(const std::vector<QWidget*>& chain)
{
    for (size_t i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
}

void SetFocus(QWidget* control)
{
    control->activateWindow();
    control->setFocus(control->isWindow() ? Qt::ActiveWindowFocusReason : Qt::OtherFocusReason);
}

void SetAccessibleText(QWidget* control, bool name, const String& text)
{
    if (name)
        control->setAccessibleName(Text(text));
    else
        control->setAccessibleDescription(Text(text));
}

// ---- Buttons and boxes ----



// The style greys the icon for the disabled state.
void SetGlyph(QWidget* control, const TPicture& glyph)
{
    auto* button = static_cast<QPushButton*>(control);
    button->setIcon(PictureIcon(glyph));
    button->setIconSize(QSize(glyph.Width(), glyph.Height()));
}

void SetMaxLength(QWidget* edit, int length)
{
    // The box's validator is always the one NewEdit gave it.
    static_cast<AnsiValidator*>(const_cast<QValidator*>(static_cast<QLineEdit*>(edit)->validator()))->maxLength = length;
}

int AutoHeight(QWidget* edit) { return edit->sizeHint().height(); }

// ---- Timers ----

QTimer* StartTimer(TTimer& timer, uint32_t interval)
{
    auto* native = new QTimer;
    native->setTimerType(Qt::PreciseTimer);
    QObject::connect(native, &QTimer::timeout, [&timer] {
        Application->Dispatch([&timer] {
            if (timer.OnTimer)
                timer.OnTimer(&timer);
        });
    });
    native->start(int(interval));
    return native;
}

// Stopped at once; deleted once its own handler, which may be what stops it, has returned.
void StopTimer(QTimer* timer)
{
    timer->stop();
    timer->deleteLater();
}

} // namespace forms::peer
