// SPDX-License-Identifier: MIT
// The controls: what they keep, their defaults and rules, and what they pass to the
// backend's native controls (forms/peer.h).
#include "forms/controls.h"

#include "forms/codepage.h"
#include "forms/peer.h"

#include <algorithm>
#include <map>
#include <utility>

using namespace forms;

// ---- TPicture ----

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

// A picture is decoded once while any picture holds it: the same glyph on two buttons, the
// same icon on two windows.
void TPicture::LoadFromResource(const String& name)
{
    static std::map<String, std::weak_ptr<const Data>> loaded;
    std::shared_ptr<const Data> shared = loaded[name].lock();
    if (!shared) {
        const std::string bytes = peer::EmbeddedBytes(name);
        if (bytes.empty())
            throw Exception("Cannot open picture " + name);
        auto data = std::make_shared<Data>();
        if (bytes.starts_with("\xD7\xCD\xC6\x9A")) // a placeable metafile's key
            data->metafile = Metafile::fromBytes(bytes);
        else
            data->raster = peer::Decode(name, bytes);
        shared = std::move(data);
        loaded[name] = shared;
    }
    data_ = std::move(shared);
    if (OnChange)
        OnChange();
}

void TPicture::Assign(const TPicture* source)
{
    data_ = source ? source->data_ : nullptr;
    if (OnChange)
        OnChange();
}

bool TPicture::Empty() const { return !data_ || (!data_->raster && data_->metafile.isEmpty()); }
bool TPicture::IsMetafile() const { return data_ && !data_->metafile.isEmpty(); }

int TPicture::Width() const
{
    if (IsMetafile())
        return data_->metafile.sizeAt96Dpi().width;
    return data_ && data_->raster ? peer::RasterSize(*data_->raster).width : 0;
}

int TPicture::Height() const
{
    if (IsMetafile())
        return data_->metafile.sizeAt96Dpi().height;
    return data_ && data_->raster ? peer::RasterSize(*data_->raster).height : 0;
}

// ---- TControl ----

TControl::TControl(TComponent* AOwner) : TComponent(AOwner)
{
    font_.OnChange = [this] {
        parentFont_ = false;
        FontChanged();
    };
}

TControl::TControl(TComponent* AOwner, peer::Kind kind) : TControl(AOwner)
{
    widget_ = peer::NewControl(*this, kind);
}

TControl::~TControl()
{
    DestroyComponents();
    if (parent_)
        parent_->Unplace(this);
    if (widget_)
        peer::DestroyControl(std::exchange(widget_, nullptr));
}

void TControl::SetBounds(int left, int top, int width, int height)
{
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    ApplyBounds();
}

void TControl::SetLeft(int value) { left_ = value; ApplyBounds(); }
void TControl::SetTop(int value) { top_ = value; ApplyBounds(); }
void TControl::SetWidth(int value) { width_ = value; ApplyBounds(); }
void TControl::SetHeight(int value) { height_ = value; ApplyBounds(); }

void TControl::ApplyBounds()
{
    if (widget_)
        peer::SetBounds(widget_, left_, top_, width_, height_);
}

// The control takes its new window's font, unless its own was changed; it shows there as its
// Visible says.
void TControl::SetParent(TForm* parent)
{
    if (parent == parent_)
        return;
    if (!widget_)
        Invalidate(); // where it stood
    if (parent_)
        parent_->Unplace(this);
    parent_ = parent;
    if (parent_) {
        parent_->Place(this);
        if (parentFont_) {
            auto onChange = std::move(font_.OnChange);
            font_.Assign(*parent_->Font());
            font_.OnChange = std::move(onChange);
            FontChanged();
        }
    }
    if (widget_) {
        // Until its window has one of its own, the control waits out of every window.
        peer::SetParent(widget_, ParentClient());
        ApplyBounds();
        if (ParentClient())
            peer::SetVisible(widget_, visible_);
    } else {
        ApplyBounds();
    }
}

void TControl::SetVisible(bool value)
{
    visible_ = value;
    if (widget_ && ParentClient())
        peer::SetVisible(widget_, value);
}

void TControl::SetEnabled(bool value)
{
    enabled_ = value;
    if (widget_)
        peer::SetEnabled(widget_, value);
}

// Tab goes through a window's controls by their tab order, then in the order they were made.
void TControl::SetTabOrder(int value)
{
    tabOrder_ = value;
    if (!widget_ || !ParentClient())
        return;
    std::vector<TControl*> chain;
    for (int i = 0; i < parent_->ComponentCount(); ++i) {
        auto* control = dynamic_cast<TControl*>(parent_->Components(i));
        if (control && control->parent_ == parent_ && control->widget_ && control->tabOrder_ >= 0)
            chain.push_back(control);
    }
    std::stable_sort(chain.begin(), chain.end(), [](auto* a, auto* b) { return a->tabOrder_ < b->tabOrder_; });
    std::vector<native::Control> widgets;
    for (TControl* control : chain)
        widgets.push_back(control->widget_);
    peer::SetTabOrder(widgets);
}

void TControl::SetAccessibleName(const String& value)
{
    accessibleName_ = value;
    if (widget_)
        peer::SetAccessibleText(widget_, true, value);
    else if (auto* graphic = dynamic_cast<TGraphicControl*>(this); graphic && ParentClient())
        peer::GraphicTextChanged(ParentClient(), *graphic, true);
}

void TControl::SetAccessibleDescription(const String& value)
{
    accessibleDescription_ = value;
    if (widget_)
        peer::SetAccessibleText(widget_, false, value);
    else if (auto* graphic = dynamic_cast<TGraphicControl*>(this); graphic && ParentClient())
        peer::GraphicTextChanged(ParentClient(), *graphic, false);
}

void TControl::FontChanged()
{
    if (widget_)
        peer::SetFont(widget_, font_);
}

void TControl::Invalidate()
{
    if (widget_)
        peer::Invalidate(widget_);
}

// ---- TGraphicControl ----

TGraphicControl::TGraphicControl(TComponent* AOwner) : TControl(AOwner)
{
    static uint64_t made = 0;
    made_ = ++made;
}

TGraphicControl::~TGraphicControl() { Invalidate(); }

void TGraphicControl::SetVisible(bool value)
{
    if (value == Visible())
        return;
    TControl::SetVisible(value);
    Invalidate();
}

// The area it left and the one it takes are drawn anew.
void TGraphicControl::ApplyBounds()
{
    if (ParentClient() && visible_)
        peer::InvalidateArea(ParentClient(), {drawnLeft_, drawnTop_, drawnWidth_, drawnHeight_});
    drawnLeft_ = left_;
    drawnTop_ = top_;
    drawnWidth_ = width_;
    drawnHeight_ = height_;
    Invalidate();
}

void TGraphicControl::Invalidate()
{
    if (ParentClient())
        peer::InvalidateArea(ParentClient(), {left_, top_, width_, height_});
}

// ---- TImage, TBevel ----

TImage::TImage(TComponent* AOwner) : TGraphicControl(AOwner)
{
    SetWidth(105);
    SetHeight(105);
    picture_.OnChange = [this] { Invalidate(); };
}

void TImage::SetStretch(bool value)
{
    stretch_ = value;
    Invalidate();
}

void TImage::SetTransparent(bool value)
{
    transparent_ = value;
    Invalidate();
}

// A picture at its own size from the top-left corner, or stretched over the whole image.
void TImage::Paint(peer::Canvas& canvas) const
{
    const peer::Rect target = stretch_ ? peer::Rect{Left(), Top(), Width(), Height()}
                                       : peer::Rect{Left(), Top(), picture_.Width(), picture_.Height()};
    peer::DrawPicture(canvas, picture_, target, transparent_);
}

TBevel::TBevel(TComponent* AOwner) : TGraphicControl(AOwner)
{
    SetWidth(50);
    SetHeight(50);
}

void TBevel::SetShape(TBevelShape value)
{
    shape_ = value;
    Invalidate();
}

void TBevel::SetStyle(TBevelStyle value)
{
    style_ = value;
    Invalidate();
}

// A lowered box: dark at its top and left edges, light at its bottom and right; a frame: a
// light outline with a dark one a pixel up and left. Raised, the colours change places.
void TBevel::Paint(peer::Canvas& canvas) const
{
    TColor dark = clBtnShadow, light = clBtnHighlight;
    if (style_ == bsRaised)
        std::swap(dark, light);
    const int x = Left(), y = Top(), r = x + Width() - 1, b = y + Height() - 1;
    if (shape_ == bsFrame) {
        for (const auto& [colour, shift] : {std::pair{light, 1}, std::pair{dark, 0}}) {
            const int x0 = x + shift, y0 = y + shift, x1 = r - 1 + shift, y1 = b - 1 + shift;
            peer::DrawLine(canvas, x0, y0, x1, y0, colour);
            peer::DrawLine(canvas, x0, y0, x0, y1, colour);
            peer::DrawLine(canvas, x0, y1, x1, y1, colour);
            peer::DrawLine(canvas, x1, y0, x1, y1, colour);
        }
    } else {
        peer::DrawLine(canvas, x, y, r, y, dark);
        peer::DrawLine(canvas, x, y, x, b, dark);
        peer::DrawLine(canvas, x, b, r, b, light);
        peer::DrawLine(canvas, r, y, r, b, light);
    }
}

// ---- TLabel ----

TLabel::TLabel(TComponent* AOwner) : TGraphicControl(AOwner)
{
    SetWidth(65);
    SetHeight(13);
}

// In the Symbol font the caption's bytes are that font's characters.
String TLabel::DisplayedText() const
{
    return Font()->Name() == "Symbol" ? SymbolText(caption_) : caption_;
}

void TLabel::SetCaption(const String& value)
{
    caption_ = value;
    Refresh();
    NameFocusControl();
}

void TLabel::SetFocusControl(TControl* value)
{
    focusControl_ = value;
    NameFocusControl();
}

// Only a new name: a screen reader hears of every one.
void TLabel::NameFocusControl()
{
    if (focusControl_ && focusControl_->AccessibleName() != DisplayedText())
        focusControl_->SetAccessibleName(DisplayedText());
}

void TLabel::SetAutoSize(bool value)
{
    autoSize_ = value;
    Refresh();
}

void TLabel::SetWordWrap(bool value)
{
    wordWrap_ = value;
    Refresh();
}

void TLabel::SetTransparent(bool value)
{
    transparent_ = value;
    Invalidate();
}

void TLabel::Paint(peer::Canvas& canvas) const
{
    const peer::Rect area{Left(), Top(), Width(), Height()};
    if (!transparent_ && Parent())
        peer::FillRect(canvas, area, Parent()->Color());
    peer::DrawText(canvas, caption_, *Font(), area, wordWrap_);
}

void TLabel::FontChanged()
{
    TControl::FontChanged();
    Refresh();
    NameFocusControl(); // the Symbol font changes what the text says
}

// An automatically sized label fits its text: a wrapping one keeps its width and takes the
// height it needs.
// Measured only when it takes its text's size: measuring loads the font, which a label shown
// later (the panel's) need not load while the program starts.
void TLabel::Refresh()
{
    if (autoSize_) {
        const peer::Size size = peer::MeasureText(caption_, *Font(), Width(), wordWrap_);
        SetBounds(Left(), Top(), size.width, size.height);
    }
    Invalidate();
    if (const native::Control client = ParentClient())
        peer::GraphicTextChanged(client, *this, true);
}

// ---- TButton, TBitBtn ----

TButton::TButton(TComponent* AOwner) : TControl(AOwner, peer::Kind::Button)
{
    SetWidth(75);
    SetHeight(25);
}

void TButton::SetCaption(const String& value)
{
    caption_ = value;
    if (widget_)
        peer::SetText(widget_, value);
}

void TButton::Click()
{
    if (OnClick && (!Application || Application->TakesInput()))
        OnClick(this);
}

TBitBtn::TBitBtn(TComponent* AOwner) : TButton(AOwner)
{
    glyph_.OnChange = [this] {
        if (widget_)
            peer::SetGlyph(widget_, glyph_);
    };
}

// ---- TEdit ----

TEdit::TEdit(TComponent* AOwner) : TControl(AOwner, peer::Kind::Edit)
{
    SetWidth(121);
    SetHeight(21);
}

String TEdit::Text() const { return widget_ ? peer::BoxText(widget_) : String(); }

void TEdit::SetText(const String& value)
{
    if (widget_)
        peer::SetText(widget_, value);
}

void TEdit::SetMaxLength(int value)
{
    if (widget_)
        peer::SetMaxLength(widget_, std::max(value, 0));
}

void TEdit::SetAutoSize(bool value)
{
    autoSize_ = value;
    FontChanged();
}

// An automatically sized box is as high as its font needs.
void TEdit::FontChanged()
{
    TControl::FontChanged();
    if (autoSize_ && widget_)
        SetHeight(peer::AutoHeight(widget_));
}

void TEdit::SetFocus()
{
    if (widget_)
        peer::SetFocus(widget_);
}

// ---- TTimer ----

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner) { Update(); }

TTimer::~TTimer()
{
    if (timer_)
        peer::StopTimer(timer_);
}

void TTimer::SetEnabled(bool value)
{
    if (value == enabled_)
        return;
    enabled_ = value;
    Update();
}

// A new interval starts a new period.
void TTimer::SetInterval(uint32_t value)
{
    if (value == interval_)
        return;
    interval_ = value;
    if (timer_)
        peer::StopTimer(std::exchange(timer_, {}));
    Update();
}

void TTimer::Update()
{
    const bool run = enabled_ && interval_ != 0;
    if (!run && timer_)
        peer::StopTimer(std::exchange(timer_, {}));
    else if (run && !timer_)
        timer_ = peer::StartTimer(*this, interval_);
}
