// SPDX-License-Identifier: MIT
#pragma once
// Components and controls: the building blocks of the windows. Positions and sizes are
// pixels of the parent window's client area at 96 pixels per inch; font sizes are points.

#include "forms/system.h"
#include "native.h" // the backend's: forms/qt/ or forms/win32/

#include <functional>
#include <memory>
#include <vector>

class TForm;
namespace forms::peer {
enum class Kind; // of native control (forms/peer.h)
struct Canvas;   // where a window's graphic controls are drawn (forms/peer.h)
struct Rect;
}

class TObject {
public:
    virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

// A colour as 0x00BBGGRR, or a system colour (high byte 0x80).
using TColor = int32_t;
constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clWindow = int32_t(0x80000005);
constexpr TColor clWindowText = int32_t(0x80000008);
constexpr TColor clBtnFace = int32_t(0x8000000F);
constexpr TColor clBtnShadow = int32_t(0x80000010);
constexpr TColor clBtnHighlight = int32_t(0x80000014);

// Owns the components created with it as owner and destroys them with itself.
class TComponent : public TObject {
public:
    explicit TComponent(TComponent* AOwner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const { return owner_; }
    int ComponentCount() const { return int(owned_.size()); }
    TComponent* Components(int index) const { return owned_.at(size_t(index)); }
    int32_t Tag() const { return tag_; }
    void SetTag(int32_t value) { tag_ = value; }

protected:
    // Destroys the owned components, the last created first.
    void DestroyComponents();

private:
    TComponent* owner_;
    std::vector<TComponent*> owned_;
    int32_t tag_ = 0;
};

constexpr unsigned fsBold = 1;
constexpr unsigned fsItalic = 2;
constexpr unsigned fsUnderline = 4;
constexpr unsigned fsStrikeOut = 8;
using TFontStyles = unsigned;

class TFont {
public:
    String Name() const { return name_; }
    void SetName(const String& value);
    int Size() const { return size_; } // points
    void SetSize(int value);
    TColor Color() const { return color_; }
    void SetColor(TColor value);
    TFontStyles Style() const { return style_; }
    void SetStyle(TFontStyles value);
    void Assign(const TFont& source);

    std::function<void()> OnChange;

private:
    void Changed();
    String name_ = "MS Sans Serif";
    int size_ = 8;
    TColor color_ = clWindowText;
    TFontStyles style_ = 0;
};

// A bitmap (BMP), a JPEG or a placeable Windows metafile. Copies share the decoded
// picture, which never changes after loading.
class TPicture {
public:
    TPicture();
    ~TPicture();
    void LoadFromResource(const String& name); // one of the pictures embedded in the program
    void Assign(const TPicture* source);
    bool Empty() const;
    bool IsMetafile() const;
    int Width() const;  // pixels; a metafile's size at 96 pixels per inch
    int Height() const;

    struct Data;
    const Data* data() const { return data_.get(); }
    std::function<void()> OnChange;

private:
    std::shared_ptr<const Data> data_;
};

// A control: a position and a size in its parent window. A plain TControl draws nothing.
class TControl : public TComponent {
public:
    explicit TControl(TComponent* AOwner);
    ~TControl() override;

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    virtual void SetLeft(int value);
    virtual void SetTop(int value);
    void SetWidth(int value);
    void SetHeight(int value);
    void SetBounds(int left, int top, int width, int height);

    TForm* Parent() const { return parent_; }
    void SetParent(TForm* parent);

    // The control's own setting; it shows only while it also has a parent.
    bool Visible() const { return visible_; }
    virtual void SetVisible(bool value);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool value);

    // The control takes its parent's font until its own is changed.
    TFont* Font() { return &font_; }
    const TFont* Font() const { return &font_; }
    int32_t HelpContext() const { return helpContext_; }
    void SetHelpContext(int32_t value) { helpContext_ = value; }
    void SetTabOrder(int value);
    int TabOrder() const { return tabOrder_; }
    // What a screen reader says of the control; a change is announced to it.
    String AccessibleName() const { return accessibleName_; }
    void SetAccessibleName(const String& value);
    String AccessibleDescription() const { return accessibleDescription_; }
    void SetAccessibleDescription(const String& value);

    // The native control; none for a graphic control, which its window draws. A window makes
    // its own when first asked for it.
    forms::native::Control Handle() const
    {
        HandleNeeded();
        return widget_;
    }

protected:
    TControl(TComponent* AOwner, forms::peer::Kind kind); // with a native control of that kind
    virtual void HandleNeeded() const {}
    // Where the control stands: its window's client area, none while that window has no
    // window of its own yet.
    forms::native::Control ParentClient() const;
    virtual void ApplyBounds();
    virtual void FontChanged();
    virtual void Invalidate(); // drawn anew
    forms::native::Control widget_ = nullptr;

private:
    friend class TForm;
    friend class TGraphicControl;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    TForm* parent_ = nullptr;
    bool visible_ = true;
    bool enabled_ = true;
    bool parentFont_ = true;
    int tabOrder_ = -1;
    int32_t helpContext_ = 0;
    String accessibleName_, accessibleDescription_;
    TFont font_;
};

// A control with no native control of its own: its window draws it in its client area,
// below every native control there, graphic controls in the order they were made. The mouse
// goes through it to the window.
class TGraphicControl : public TControl {
public:
    void SetVisible(bool value) override;
    // Draws the control on canvas, where the client area is being drawn.
    virtual void Paint(forms::peer::Canvas& canvas) const = 0;
    // Made before other: drawn below it.
    bool MadeBefore(const TGraphicControl& other) const { return made_ < other.made_; }
    // The name a screen reader says for it as a part of its window.
    virtual String SpokenName() const { return AccessibleName(); }

protected:
    explicit TGraphicControl(TComponent* AOwner);
    ~TGraphicControl() override;
    void ApplyBounds() override;
    void Invalidate() override;

private:
    uint64_t made_;
    int drawnLeft_ = 0, drawnTop_ = 0, drawnWidth_ = 0, drawnHeight_ = 0; // where it was last put
};

class TImage : public TGraphicControl {
public:
    explicit TImage(TComponent* AOwner);
    TPicture* Picture() { return &picture_; }
    bool Stretch() const { return stretch_; }
    void SetStretch(bool value);
    // A bitmap's colour at its bottom-left pixel becomes see-through.
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool value);
    void Paint(forms::peer::Canvas& canvas) const override;

private:
    TPicture picture_;
    bool stretch_ = false;
    bool transparent_ = false;
};

enum TBevelShape { bsBox, bsFrame };
enum TBevelStyle { bsLowered, bsRaised };

class TBevel : public TGraphicControl {
public:
    explicit TBevel(TComponent* AOwner);
    TBevelShape Shape() const { return shape_; }
    void SetShape(TBevelShape value);
    TBevelStyle Style() const { return style_; }
    void SetStyle(TBevelStyle value);
    void Paint(forms::peer::Canvas& canvas) const override;

private:
    TBevelShape shape_ = bsBox;
    TBevelStyle style_ = bsLowered;
};

// Plain text, never markup; wraps at word boundaries when WordWrap is on.
// With the font name "Symbol" the text is taken as bytes of the Symbol font's encoding.
class TLabel : public TGraphicControl {
public:
    explicit TLabel(TComponent* AOwner);
    String Caption() const { return caption_; }
    void SetCaption(const String& value);
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool value);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool value);
    // Off: the label fills its background with its parent's colour.
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool value);
    String DisplayedText() const; // what the label draws
    // The control the label stands beside and names: a screen reader says the label's text
    // as that control's name. The control must outlive the label's changes.
    TControl* FocusControl() const { return focusControl_; }
    void SetFocusControl(TControl* value);
    void Paint(forms::peer::Canvas& canvas) const override;
    String SpokenName() const override { return DisplayedText(); } // what it shows

protected:
    void FontChanged() override;

private:
    void Refresh();
    void NameFocusControl();
    TControl* focusControl_ = nullptr;
    String caption_;
    bool autoSize_ = true;
    bool wordWrap_ = false;
    bool transparent_ = false;
};

// A push button. It is never a default button: Enter elsewhere does not press it. While it
// has the focus, which it shows with a dotted frame, Space, Return and Enter press it.
class TButton : public TControl {
public:
    explicit TButton(TComponent* AOwner);
    String Caption() const { return caption_; }
    void SetCaption(const String& value);
    void Click();
    TNotifyEvent OnClick;

private:
    String caption_;
};

// A button showing a glyph bitmap; its bottom-left colour is see-through, and the glyph is
// greyed while the button is disabled.
class TBitBtn : public TButton {
public:
    explicit TBitBtn(TComponent* AOwner);
    TPicture* Glyph() { return &glyph_; }

private:
    TPicture glyph_;
};

// A single-line box that takes only characters a name can store as shown (AnsiPrintable),
// composed; typed or pasted, others are refused.
class TEdit : public TControl {
public:
    explicit TEdit(TComponent* AOwner);
    String Text() const;
    void SetText(const String& value);
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool value);
    void SetMaxLength(int value); // characters; 0: no limit
    void SetFocus();

protected:
    void FontChanged() override;

private:
    bool autoSize_ = true;
};

class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* AOwner);
    ~TTimer() override;
    bool Enabled() const { return enabled_; }
    // Switching on a running timer changes nothing: its period goes on undisturbed.
    void SetEnabled(bool value);
    uint32_t Interval() const { return interval_; }
    void SetInterval(uint32_t value);
    TNotifyEvent OnTimer;

    forms::native::Timer Handle() const { return timer_; }

private:
    void Update();
    forms::native::Timer timer_{}; // none while stopped
    bool enabled_ = true;
    uint32_t interval_ = 1000;
};
