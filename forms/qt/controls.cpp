// SPDX-License-Identifier: MIT
#include "forms/controls.h"

#include "forms/codepage.h"
#include "forms/forms.h"
#include "forms/qt/qt.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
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

// ---- TPicture ----

namespace {
// A decoded bitmap or JPEG. A bitmap's colour at its bottom-left corner is see-through.
struct Raster {
    bool bitmap = false;
    QPixmap pixmap;
    QPixmap keyed;   // the bitmap with its key colour see-through
};

// A null pixmap when the bytes are no picture.
Raster Decode(const QByteArray& bytes)
{
    Raster raster;
    QImage image = QImage::fromData(bytes);
    if (image.isNull())
        return raster;
    raster.bitmap = bytes.startsWith("BM");
    raster.pixmap = QPixmap::fromImage(image);
    if (raster.bitmap) {
        QImage keyed = image.convertToFormat(QImage::Format_ARGB32);
        const QRgb key = keyed.pixel(0, keyed.height() - 1);
        for (int y = 0; y < keyed.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(keyed.scanLine(y));
            for (int x = 0; x < keyed.width(); ++x)
                if (line[x] == key)
                    line[x] = 0;
        }
        raster.keyed = QPixmap::fromImage(keyed);
    }
    return raster;
}

// "board.jpg" -> "board@2x.jpg": the picture drawn with twice the pixels each way.
QString TwinName(const QString& name)
{
    const qsizetype dot = name.lastIndexOf('.');
    return dot < 0 ? name + "@2x" : name.left(dot) + "@2x" + name.mid(dot);
}
} // namespace

struct TPicture::Data {
    Raster raster;           // decoded once
    QString twin;            // the picture with twice the pixels, if embedded
    mutable Raster twinRaster; // decoded when a display with more than one pixel to the point draws it
    forms::Metafile metafile;
};

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

void TPicture::LoadFromResource(const String& name)
{
    QFile file(":/assets/" + Text(name));
    if (!file.open(QIODevice::ReadOnly))
        throw Exception("Cannot open picture " + name);
    const QByteArray bytes = file.readAll();

    auto data = std::make_shared<Data>();
    if (bytes.startsWith("\xD7\xCD\xC6\x9A")) {
        data->metafile = forms::Metafile::fromBytes(std::string_view(bytes.constData(), size_t(bytes.size())));
    } else {
        data->raster = Decode(bytes);
        if (data->raster.pixmap.isNull())
            throw Exception("Invalid picture " + name);
        // The twin's header is checked now; its pixels are decoded only if a display needs them.
        QImageReader twin(":/assets/" + TwinName(Text(name)));
        if (twin.canRead()) {
            if (twin.size() != 2 * data->raster.pixmap.size() || (twin.format() == "bmp") != data->raster.bitmap)
                throw Exception("Invalid picture " + name);
            data->twin = twin.fileName();
        }
    }
    data_ = std::move(data);
    if (OnChange)
        OnChange();
}

bool TPicture::Empty() const { return !data_ || (data_->raster.pixmap.isNull() && data_->metafile.isEmpty()); }
bool TPicture::IsMetafile() const { return data_ && !data_->metafile.isEmpty(); }

int TPicture::Width() const
{
    if (!data_)
        return 0;
    return IsMetafile() ? data_->metafile.sizeAt96Dpi().width : int(data_->raster.pixmap.width());
}

int TPicture::Height() const
{
    if (!data_)
        return 0;
    return IsMetafile() ? data_->metafile.sizeAt96Dpi().height : int(data_->raster.pixmap.height());
}

namespace {
// The twin with twice the pixels, decoded on first use; null if there is none.
const Raster* Twin(const TPicture::Data& data)
{
    if (data.twin.isEmpty())
        return nullptr;
    if (data.twinRaster.pixmap.isNull()) {
        QFile file(data.twin);
        if (!file.open(QIODevice::ReadOnly))
            return nullptr;
        data.twinRaster = Decode(file.readAll());
        if (data.twinRaster.pixmap.isNull())
            return nullptr;
        data.twinRaster.pixmap.setDevicePixelRatio(2);
        data.twinRaster.keyed.setDevicePixelRatio(2);
    }
    return &data.twinRaster;
}

// The picture, or its twin with twice the pixels when the display has more than one pixel to
// the point and the twin is embedded.
QPixmap PicturePixmap(const TPicture& picture, bool transparent, qreal devicePixelRatio)
{
    const TPicture::Data* data = picture.data();
    if (!data)
        return {};
    const Raster* twin = devicePixelRatio > 1 ? Twin(*data) : nullptr;
    const Raster& raster = twin ? *twin : data->raster;
    return transparent && raster.bitmap ? raster.keyed : raster.pixmap;
}
} // namespace

namespace forms {

QIcon PictureIcon(const TPicture& picture)
{
    QIcon icon(PicturePixmap(picture, true, 1));
    if (const TPicture::Data* data = picture.data(); data && Twin(*data))
        icon.addPixmap(PicturePixmap(picture, true, 2));
    return icon;
}

void DrawPicture(QPainter& painter, const TPicture& picture, const QRect& target, bool transparent)
{
    const TPicture::Data* data = picture.data();
    if (!data)
        return;
    if (!data->metafile.isEmpty()) {
        painter.setRenderHint(QPainter::Antialiasing);
        DrawMetafile(painter, data->metafile, target);
    } else {
        const qreal ratio = painter.device()->devicePixelRatioF();
        const QPixmap pixmap = PicturePixmap(picture, transparent, ratio);
        // Smoothed where the display's scale factor still enlarges it: by other than the
        // twin's two, or by any factor where there is no twin. One pixel for one is a copy.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, pixmap.devicePixelRatio() != ratio || pixmap.deviceIndependentSize() != target.size());
        painter.drawPixmap(target, pixmap);
    }
}

} // namespace forms

// ---- TControl ----

struct TControl::WidgetWatch {
    QMetaObject::Connection destroyed;
};

TControl::TControl(TComponent* AOwner) : TControl(AOwner, nullptr) {}

TControl::TControl(TComponent* AOwner, QWidget* widget) : TComponent(AOwner), widget_(widget)
{
    font_.OnChange = [this] {
        parentFont_ = false;
        FontChanged();
    };
    if (widget_) {
        widget_->hide(); // shown once it has a parent
        // The widget may die with a window it was placed on before this control dies.
        watch_ = std::make_unique<WidgetWatch>();
        watch_->destroyed = QObject::connect(widget_, &QObject::destroyed, [this] { widget_ = nullptr; });
    }
}

TControl::~TControl()
{
    DestroyComponents();
    if (widget_) {
        // Only this control's own connection: others (the accessibility cache) must still
        // hear of the widget's end.
        QWidget* widget = widget_;
        widget_ = nullptr;
        QObject::disconnect(watch_->destroyed);
        delete widget;
    }
}

void TControl::ApplyBounds()
{
    if (widget_)
        widget_->setGeometry(left_, top_, width_, height_);
}

void TControl::SetParent(TForm* parent)
{
    if (parent == parent_)
        return;
    parent_ = parent;
    if (parent_ && parentFont_) {
        auto onChange = std::move(font_.OnChange);
        font_.Assign(*parent_->Font());
        font_.OnChange = std::move(onChange);
        FontChanged();
    }
    if (widget_) {
        widget_->setParent(parent_ ? parent_->ClientHandle() : nullptr);
        ApplyBounds();
        if (parent_)
            widget_->setVisible(visible_);
    }
}

void TControl::SetVisible(bool value)
{
    visible_ = value;
    if (widget_ && parent_)
        widget_->setVisible(value);
}

void TControl::SetEnabled(bool value)
{
    enabled_ = value;
    if (widget_)
        widget_->setEnabled(value);
}

void TControl::SetTabOrder(int value)
{
    tabOrder_ = value;
    if (!widget_ || !parent_)
        return;
    std::vector<TControl*> chain;
    for (int i = 0; i < parent_->ComponentCount(); ++i) {
        auto* control = dynamic_cast<TControl*>(parent_->Components(i));
        if (control && control->parent_ == parent_ && control->widget_ && control->tabOrder_ >= 0)
            chain.push_back(control);
    }
    std::stable_sort(chain.begin(), chain.end(), [](auto* a, auto* b) { return a->tabOrder_ < b->tabOrder_; });
    for (size_t i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1]->widget_, chain[i]->widget_);
}

void TControl::AccessibleTextChanged(bool name)
{
    if (!widget_)
        return;
    if (name)
        widget_->setAccessibleName(forms::Text(accessibleName_));
    else
        widget_->setAccessibleDescription(forms::Text(accessibleDescription_));
}

void TControl::FontChanged()
{
    if (!widget_)
        return;
    widget_->setFont(forms::ToQFont(font_));
    QPalette palette;
    const QColor color = forms::ToQColor(font_.Color());
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::ButtonText, color);
    palette.setColor(QPalette::Text, color);
    widget_->setPalette(palette);
}

// ---- TImage ----

class ImageWidget : public QWidget {
public:
    explicit ImageWidget(TImage* image) : image_(image) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        TPicture& picture = image_->picture_;
        const QRect target = image_->stretch_ ? rect() : QRect(0, 0, picture.Width(), picture.Height());
        forms::DrawPicture(painter, picture, target, image_->transparent_);
    }

private:
    TImage* image_;
};

TImage::TImage(TComponent* AOwner) : TControl(AOwner, new ImageWidget(this))
{
    SetWidth(105);
    SetHeight(105);
    picture_.OnChange = [this] {
        if (widget_)
            widget_->update();
    };
}

void TImage::SetStretch(bool value)
{
    stretch_ = value;
    if (widget_)
        widget_->update();
}

void TImage::SetTransparent(bool value)
{
    transparent_ = value;
    if (widget_)
        widget_->update();
}

// ---- TBevel ----

class BevelWidget : public QWidget {
public:
    explicit BevelWidget(TBevel* bevel) : bevel_(bevel) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QColor dark = palette().color(QPalette::Dark);
        QColor light = palette().color(QPalette::Light);
        if (bevel_->Style() == bsRaised)
            std::swap(dark, light);
        const int w = width(), h = height();
        if (bevel_->Shape() == bsFrame) {
            // A sunken outline: a light rectangle with a dark one drawn one pixel up and left.
            painter.setPen(light);
            painter.drawRect(1, 1, w - 2, h - 2);
            painter.setPen(dark);
            painter.drawRect(0, 0, w - 2, h - 2);
        } else {
            painter.setPen(dark);
            painter.drawLine(0, 0, w - 1, 0);
            painter.drawLine(0, 0, 0, h - 1);
            painter.setPen(light);
            painter.drawLine(0, h - 1, w - 1, h - 1);
            painter.drawLine(w - 1, 0, w - 1, h - 1);
        }
    }

private:
    TBevel* bevel_;
};

TBevel::TBevel(TComponent* AOwner) : TControl(AOwner, new BevelWidget(this))
{
    SetWidth(50);
    SetHeight(50);
}

void TBevel::SetShape(TBevelShape value)
{
    shape_ = value;
    if (widget_)
        widget_->update();
}

void TBevel::SetStyle(TBevelStyle value)
{
    style_ = value;
    if (widget_)
        widget_->update();
}

// ---- TLabel ----

TLabel::TLabel(TComponent* AOwner) : TControl(AOwner, new QLabel)
{
    auto* label = static_cast<QLabel*>(widget_);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setAutoFillBackground(true);
    SetWidth(65);
    SetHeight(13);
}

String TLabel::DisplayedText() const
{
    return Font()->Name() == "Symbol" ? forms::SymbolText(caption_) : caption_;
}

void TLabel::SetTransparent(bool value)
{
    transparent_ = value;
    if (widget_)
        widget_->setAutoFillBackground(!value);
}

void TLabel::Refresh()
{
    auto* label = static_cast<QLabel*>(widget_);
    if (!label)
        return;
    label->setWordWrap(wordWrap_);
    label->setText(Text(DisplayedText()));
    if (autoSize_) {
        label->adjustSize();
        SetWidth(label->width());
        SetHeight(label->height());
    }
}

// ---- TButton, TBitBtn ----

namespace {
// Qt lets Return and Enter press only default buttons, which a TButton never is; a focused
// one takes them here. The style's focus mark is too faint to play by, so a clearer one is
// drawn over it.
class ButtonWidget : public QPushButton {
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
} // namespace

TButton::TButton(TComponent* AOwner) : TControl(AOwner, new ButtonWidget)
{
    auto* button = static_cast<QPushButton*>(widget_);
    button->setAutoDefault(false);
    button->setDefault(false);
    QObject::connect(button, &QPushButton::clicked, [this] { Application->Dispatch([this] { Click(); }); });
    SetWidth(75);
    SetHeight(25);
}

void TButton::SetCaption(const String& value)
{
    caption_ = value;
    if (widget_)
        static_cast<QPushButton*>(widget_)->setText(Text(value));
}

TBitBtn::TBitBtn(TComponent* AOwner) : TButton(AOwner)
{
    glyph_.OnChange = [this] {
        if (!widget_)
            return;
        auto* button = static_cast<QPushButton*>(widget_);
        // The style greys the icon for the disabled state.
        button->setIcon(forms::PictureIcon(glyph_));
        button->setIconSize(QSize(glyph_.Width(), glyph_.Height()));
    };
}

// ---- TEdit ----

namespace {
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
} // namespace

TEdit::TEdit(TComponent* AOwner) : TControl(AOwner, new QLineEdit)
{
    auto* edit = static_cast<QLineEdit*>(widget_);
    edit->setValidator(new AnsiValidator(edit));
    SetWidth(121);
    SetHeight(21);
}

String TEdit::Text() const
{
    return widget_ ? static_cast<QLineEdit*>(widget_)->text().toStdString() : String();
}

void TEdit::SetText(const String& value)
{
    if (widget_)
        static_cast<QLineEdit*>(widget_)->setText(forms::Text(value));
}

void TEdit::SetMaxLength(int value)
{
    if (widget_)
        // The box's validator is always the one the constructor gave it.
        static_cast<AnsiValidator*>(const_cast<QValidator*>(static_cast<QLineEdit*>(widget_)->validator()))->maxLength = value;
}

void TEdit::FontChanged()
{
    TControl::FontChanged();
    // An automatically sized box is as high as its font needs.
    if (autoSize_ && widget_)
        SetHeight(widget_->sizeHint().height());
}

void TEdit::SetFocus()
{
    if (!widget_)
        return;
    widget_->activateWindow();
    widget_->setFocus(Qt::OtherFocusReason);
}

// ---- TTimer ----

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner), timer_(new QTimer)
{
    timer_->setTimerType(Qt::PreciseTimer);
    Update();
    QObject::connect(timer_, &QTimer::timeout, [this] {
        Application->Dispatch([this] {
            if (OnTimer)
                OnTimer(this);
        });
    });
}

TTimer::~TTimer() { delete timer_; }

void TTimer::SetInterval(uint32_t value)
{
    if (value == interval_)
        return;
    interval_ = value;
    timer_->stop();
    Update();
}

void TTimer::Update()
{
    if (!enabled_ || interval_ == 0)
        timer_->stop();
    else if (!timer_->isActive())
        timer_->start(int(interval_));
}
