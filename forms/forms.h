// SPDX-License-Identifier: MIT
#pragma once
// Windows, their menus and the application object that runs the message loop.

#include "forms/controls.h"

class TMainMenu;

enum TBorderStyle {
    bsSingle,   // fixed size, with the usual title-bar buttons
    bsSizeable, // sizeable frame and a caption bar, without any title-bar buttons
};

// What a window asked to close does: stays as it is, or hides.
enum TCloseAction { caNone, caHide };
using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;

class TForm : public TControl {
public:
    TForm(TComponent* AOwner, TBorderStyle borderStyle);
    ~TForm() override;

    String Caption() const { return caption_; }
    void SetCaption(const String& value);
    int ClientWidth() const;
    int ClientHeight() const;
    void SetClientWidth(int value);
    void SetClientHeight(int value);
    TColor Color() const { return color_; }
    void SetColor(TColor value);
    void SetIcon(const TPicture* picture);
    void SetMenu(TMainMenu* menu);
    TMainMenu* Menu() const { return menu_; }

    // A window's Visible is whether it is shown on the screen.
    void SetVisible(bool value) override;
    void SetLeft(int value) override;
    void SetTop(int value) override;
    // Asks OnClose, then hides the window; closing the main window ends the program. The
    // window manager's close requests come here too.
    void Close();
    void SetFocus();
    bool Active() const;

    forms::native::Control ClientHandle() const
    {
        HandleNeeded();
        return client_;
    }
    // The graphic controls standing in the client area, in the order they are drawn.
    const std::vector<TGraphicControl*>& Graphics() const { return graphics_; }
    // Those a screen reader reads as parts of the client area: the shown ones with a name or
    // a description, in the same order.
    std::vector<const TGraphicControl*> AccessibleParts() const;
    // Draws area of the client area on canvas: the window's colour, then each graphic control
    // shown there.
    void PaintClient(forms::peer::Canvas& canvas, const forms::peer::Rect& area) const;

    TCloseEvent OnClose; // may set Action to caNone to keep the window as it is

protected:
    void ApplyBounds() override {}
    // Its window is made when it is first shown or asked for, as it is set up by then: one
    // window made to its size, and none at all for a window never shown.
    void HandleNeeded() const override;

private:
    friend class TControl;
    void CreateHandle();
    TBorderStyle borderStyle_;
    String caption_;
    TColor color_ = clBtnFace;
    int clientWidth_ = 0, clientHeight_ = 0; // kept until there is a window
    bool sized_ = false, moved_ = false;     // whether they and the place were set before it
    TPicture icon_;
    TMainMenu* menu_ = nullptr;
    bool secondary_; // made while there was a main window: it stays with that one
    forms::native::Control client_ = nullptr;
    std::vector<TControl*> placed_; // the controls standing in the client area
    // Those of them drawn, in the order they were made: kept as they come and go, as every
    // drawing and every look by a screen reader goes through them.
    std::vector<TGraphicControl*> graphics_;
    void Place(TControl* control);
    void Unplace(TControl* control);
};

// Stored shortcut values: the key code in the low byte, 0x8000 for Alt.
constexpr uint16_t scAlt = 0x8000;
constexpr uint16_t VK_F1 = 0x70;
constexpr uint16_t VK_F2 = 0x71;
constexpr uint16_t VK_F4 = 0x73;
constexpr uint16_t VK_RETURN = 0x0D;

class TMenuItem : public TComponent {
public:
    explicit TMenuItem(TComponent* AOwner);
    ~TMenuItem() override;
    String Caption() const { return caption_; }
    void SetCaption(const String& value);
    uint16_t ShortCut() const { return shortCut_; }
    void SetShortCut(uint16_t value);
    void Add(TMenuItem* item);
    int Count() const { return int(items_.size()); }
    TMenuItem* Items(int index) const { return items_.at(size_t(index)); }
    void Click();
    TNotifyEvent OnClick;

    forms::native::MenuItem Action() const { return action_; }

private:
    friend class TMainMenu;
    void Changed(); // shown anew in its menu
    String caption_;
    uint16_t shortCut_ = 0;
    std::vector<TMenuItem*> items_;
    TMenuItem* parentItem_ = nullptr;
    forms::native::MenuItem action_;
    forms::native::Menu menu_ = nullptr;
    forms::native::Menu bar_ = nullptr; // set on the menu bar's root item
};

class TMainMenu : public TComponent {
public:
    explicit TMainMenu(TComponent* AOwner);
    ~TMainMenu() override;
    TMenuItem* Items() { return &root_; }
    forms::native::Menu Handle() const { return bar_; }

private:
    TMenuItem root_;
    forms::native::Menu bar_;
};

class TApplication : public TComponent {
public:
    TApplication(int& argc, char** argv);
    TApplication(); // for a process that already has its toolkit's application object
    ~TApplication() override;

    void Initialize();
    String Title() const { return title_; }
    void SetTitle(const String& value) { title_ = value; }

    // The first window created becomes the main window.
    template <class T> void CreateForm(T*& reference)
    {
        reference = new T(this);
        if (!mainForm_)
            mainForm_ = reference;
    }
    TForm* MainForm() const { return mainForm_; }

    void Run(); // shows the main window and handles messages until it closes
    void ProcessMessages(); // dispatches what is pending and returns; re-entrant
    // Dispatches what is pending; when nothing is, sleeps until a message comes or ms
    // milliseconds pass, and dispatches what came. Re-entrant. While a test replaces the
    // tick count, no real time needs to pass, and it does not sleep.
    void HandleMessage(uint32_t ms);
    // Handles messages until done holds or ms milliseconds pass (by the tick count), looking
    // at done now and then; whether it held. Meanwhile windows are drawn and timers run, but
    // the player's input does nothing (TakesInput), as in windows a box has disabled: nothing
    // of the program's own starts inside the wait.
    bool WaitUntil(const std::function<bool()>& done, uint32_t ms);
    bool TakesInput() const { return waits_ == 0; } // a click, a command, a close request
    void Terminate();
    bool Terminated() const { return terminated_; }

    // The standard error box: the exception's message, the application's title as caption.
    void ShowException(const std::exception& error);
    // Runs an event handler; an exception it raises goes to ShowException.
    void Dispatch(const std::function<void()>& handler);

private:
    friend class TForm;
    String title_;
    TForm* mainForm_ = nullptr;
    bool terminated_ = false;
    int waits_ = 0; // WaitUntil's running
    forms::native::Application ownApp_ = nullptr;
};

extern TApplication* Application;
