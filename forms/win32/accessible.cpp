// SPDX-License-Identifier: MIT
// What a screen reader reads of the controls (Active Accessibility): the system's own objects,
// with the names and descriptions the controls were given, and the grid as a table.
#include "forms/peer.h"
#include "forms/win32/win32.h"

#include <oleacc.h>

#include <algorithm>
#include <vector>

namespace {

// Wraps the system's standard accessible object for a window in a COM object that adds what the
// program's controls know. AccessibleObject is the entry: it picks the grid, form or plain
// wrapper, hands it the standard object and passes it on to the asking client. A query about the
// window itself, or about a child the system knows, mostly goes through to the standard object; a
// child number that a wrapper's Own accepts is answered from the live controls. The control is
// looked up from the window handle at each call, so a wrapper kept by a client after the window
// has gone finds none. GraphicTextChanged works the other way, announcing a changed text under the
// same child number that FormAccessible gives out.
HRESULT Text(const String& value, BSTR* text)
{
    // The length is passed on, so the text isn't cut at an embedded null. An empty value still
    // gives a non-null BSTR of length 0 and S_OK; null comes back only when the allocation fails.
    // The receiver frees the string.
    const std::wstring wide = forms::Wide(value);
    *text = SysAllocStringLen(wide.data(), UINT(wide.size()));
    return *text ? S_OK : E_OUTOFMEMORY;
}

// The system's own object for a control's window, with the name and description the control
// was given. What else it has to say, the system's object says; a screen reader may keep this
// object after the control has gone. Its window it tells itself (IOleWindow).
class ControlAccessible : public IAccessible, public IOleWindow {
public:
    // Takes over the caller's reference to the standard object without an AddRef; the destructor
    // gives it back, so the caller must not release it as well.
    ControlAccessible(HWND window, IAccessible* standard) : window_(window), standard_(standard) {}
    ControlAccessible(const ControlAccessible&) = delete;
    ControlAccessible& operator=(const ControlAccessible&) = delete;
    // Virtual because Release deletes through this base class, whichever wrapper was made.
    virtual ~ControlAccessible() { standard_->Release(); }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        // IUnknown is reachable through both bases, at different addresses. COM tells objects
        // apart by their IUnknown pointer, so it must always be the one of the IAccessible side.
        // The casts matter for the same reason: each interface needs the pointer to its own method
        // table.
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IAccessible)
            *object = static_cast<IAccessible*>(this);
        else if (iid == IID_IOleWindow)
            *object = static_cast<IOleWindow*>(this);
        else
            *object = nullptr;
        if (!*object)
            return E_NOINTERFACE;
        // Counted only once an interface has been found; a refused request leaves the count alone
        // and the caller's pointer null.
        AddRef();
        return S_OK;
    }
    // Gives the handle as it was at construction, even when the window has since been destroyed.
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override
    {
        *window = window_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(InterlockedIncrement(&references_)); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        // The result of the decrement is kept in a local: after it another thread may drop the
        // last reference, and after the delete the field is gone, so references_ can't be read
        // again.
        const LONG left = InterlockedDecrement(&references_);
        if (left == 0)
            delete this;
        return ULONG(left);
    }

    // Clients call IAccessible itself; there is no type information to script it by.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override
    {
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }

    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override
    {
        // The control's own name is used only for the window itself and only when one was set.
        // With an empty name, another child or a window that has gone, the question falls through
        // to the standard object, which may still take a name from the window's text.
        if (const TControl* control = Control(); control && IsSelf(child) && !control->AccessibleName().empty())
            return Text(control->AccessibleName(), name);
        return Say(child, name, &IAccessible::get_accName);
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override
    {
        if (const TControl* control = Control(); control && IsSelf(child) && !control->AccessibleDescription().empty())
            return Text(control->AccessibleDescription(), description);
        return Say(child, description, &IAccessible::get_accDescription);
    }

    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override { return standard_->get_accParent(parent); }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override { return standard_->get_accChildCount(count); }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** dispatch) override
    {
        return standard_->get_accChild(child, dispatch);
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override { return standard_->get_accRole(child, role); }
    // A child of our own is read-only, and hidden with the window.
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override
    {
        if (!Own(child))
            return standard_->get_accState(child, state);
        state->vt = VT_I4;
        // IsWindowVisible also looks at the parent windows, so a child counts as hidden when a
        // window further up is hidden.
        state->lVal = STATE_SYSTEM_READONLY | (IsWindowVisible(window_) ? 0 : STATE_SYSTEM_INVISIBLE);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override
    {
        return Say(child, value, &IAccessible::get_accValue);
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override
    {
        return Say(child, help, &IAccessible::get_accHelp);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override
    {
        return Say(child, shortcut, &IAccessible::get_accKeyboardShortcut);
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override
    {
        return Say(child, action, &IAccessible::get_accDefaultAction);
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override
    {
        if (!Own(child))
            return standard_->get_accHelpTopic(file, child, topic);
        *file = nullptr;
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override { return standard_->get_accFocus(focus); }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override
    {
        return standard_->get_accSelection(selection);
    }
    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override
    {
        // A child of our own can be neither selected nor focused through this interface, and the
        // standard object wouldn't know its number.
        return Own(child) ? DISP_E_MEMBERNOTFOUND : standard_->accSelect(flags, child);
    }
    // Passes any child number on unchecked. Both derived classes answer for their own children
    // before they call this one.
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT child) override
    {
        return standard_->accLocation(left, top, width, height, child);
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override
    {
        return standard_->accNavigate(direction, start, end);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* child) override
    {
        return standard_->accHitTest(x, y, child);
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override
    {
        // Own children have no default action, in keeping with get_accDefaultAction, which gives
        // no text for them.
        return Own(child) ? DISP_E_MEMBERNOTFOUND : standard_->accDoDefaultAction(child);
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

protected:
    // The control while its window lives.
    TControl* Control() const { return IsWindow(window_) ? forms::ControlOf(window_) : nullptr; }
    // The type is tested first because lVal is part of a union and means nothing under another
    // type.
    static bool IsSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }
    // A child this object answers for itself rather than the system's.
    virtual bool Own(const VARIANT&) const { return false; }

    // Not owned, and it may outlive its window; Control tests it before each lookup.
    HWND window_;
    // One owned reference, held for the whole life of the wrapper.
    IAccessible* standard_;

private:
    // What a child of our own has no more to say; the rest the system's object says.
    HRESULT Say(VARIANT child, BSTR* text, HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, BSTR*))
    {
        // The getter comes as a pointer to member, so one routine serves all the text properties.
        // For an own child the answer is a null string with S_FALSE, which in this interface means
        // there is no such text, not an error.
        if (!Own(child))
            return (standard_->*get)(child, text);
        *text = nullptr;
        return S_FALSE;
    }

    // Starts at 1 for the creator, so AccessibleObject has to release it once after handing the
    // object out.
    LONG references_ = 1;
};

// The grid: a table whose children are its cells, simple elements numbered from 1 row by row;
// those of the fixed rows are column headers, those of the fixed columns row headers. A cell
// says its text as its name.
class GridAccessible final : public ControlAccessible {
public:
    using ControlAccessible::ControlAccessible;

    // Fixed rows and columns count too: 11 rows of 3 columns make 33 children. Once the grid has
    // gone the client is told that the object is disconnected.
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override
    {
        const TStringGrid* grid = Grid();
        if (!grid)
            return CO_E_OBJNOTCONNECTED;
        *count = grid->RowCount() * grid->ColCount();
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** dispatch) override
    {
        *dispatch = nullptr; // a cell is a simple element, with no object of its own
        // CHILDID_SELF is 0 and so no cell: it gets E_INVALIDARG, as does a number past the last
        // cell.
        return Own(child) ? S_FALSE : E_INVALIDARG;
    }

    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override
    {
        // This test also guards what follows: Own is true only while the grid exists, so PlaceOf
        // and Grid() can be used below without a null check. The other cell methods rely on the
        // same order.
        if (!Own(child))
            return ControlAccessible::get_accName(child, name);
        const Place cell = PlaceOf(child);
        *name = nullptr;
        const String text = Grid()->Cells(cell.col, cell.row);
        return text.empty() ? S_FALSE : Text(text, name);
    }

    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override
    {
        if (!Own(child))
            return IsSelf(child) ? Role(ROLE_SYSTEM_TABLE, role) : ControlAccessible::get_accRole(child, role);
        const Place cell = PlaceOf(child);
        // Rows are tested before columns, so a corner cell that is in both a fixed row and a fixed
        // column is a column header.
        if (cell.row < Grid()->FixedRows())
            return Role(ROLE_SYSTEM_COLUMNHEADER, role);
        return Role(cell.col < Grid()->FixedCols() ? ROLE_SYSTEM_ROWHEADER : ROLE_SYSTEM_CELL, role);
    }

    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT child) override
    {
        if (!Own(child))
            return ControlAccessible::accLocation(left, top, width, height, child);
        const Place cell = PlaceOf(child);
        // CellRect works in the layer's logical units, relative to the client area; the caller
        // wants screen pixels, so the rectangle is first scaled and then moved.
        const RECT logical = GridWidget::CellRect(*Grid(), cell.col, cell.row);
        const int dpi = forms::DpiOf(window_);
        // The edges are scaled one by one and the size is taken as their difference. Cells that
        // share an edge in logical units therefore still share it on the screen, where scaling the
        // widths could leave gaps of a pixel.
        RECT r{forms::Scaled(logical.left, dpi), forms::Scaled(logical.top, dpi), forms::Scaled(logical.right, dpi),
               forms::Scaled(logical.bottom, dpi)};
        // The RECT is handed over as its two corner points, hence the count of 2.
        MapWindowPoints(window_, HWND_DESKTOP, reinterpret_cast<POINT*>(&r), 2);
        *left = r.left;
        *top = r.top;
        *width = r.right - r.left;
        *height = r.bottom - r.top;
        return S_OK;
    }

    // From the table to its first or last cell; from a cell to the next or previous one, or to
    // the one beside, above or below it.
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override
    {
        const bool intoTable = direction == NAVDIR_FIRSTCHILD || direction == NAVDIR_LASTCHILD;
        // Moves from the table to its neighbours concern other windows, so the standard object
        // answers them.
        if (IsSelf(start) && !intoTable)
            return ControlAccessible::accNavigate(direction, start, end);
        end->vt = VT_EMPTY;
        // Refuses a start that is no cell, and a first or last child asked of a cell, which has
        // none. After this, a start other than the table is an existing cell, so cols can't be 0
        // in the remainders below.
        if (!IsSelf(start) && (!Own(start) || intoTable))
            return E_INVALIDARG;
        const TStringGrid* grid = Grid();
        if (!grid)
            return CO_E_OBJNOTCONNECTED;
        // For the table itself from is 0, but only the first two cases can then be reached, and
        // they don't use it.
        const long cols = grid->ColCount(), count = grid->RowCount() * cols, from = start.lVal;
        long to = 0;
        switch (direction) {
        case NAVDIR_FIRSTCHILD: to = 1; break;
        case NAVDIR_LASTCHILD: to = count; break;
        // Next and previous run on across the row ends: with 3 columns, next from cell 3 is cell
        // 4, the first of the second row.
        case NAVDIR_NEXT: to = from + 1; break;
        case NAVDIR_PREVIOUS: to = from - 1; break;
        // Right and left stop at the row's ends, with 0 standing for no cell. With 3 columns, cell
        // 3 has (3 - 1) % 3 + 1 = 3, not below 3, so nothing lies to its right; cell 4 gives 1 and
        // moves to 5. To the left, cell 4 gives 3 % 3 = 0 and stops.
        case NAVDIR_RIGHT: to = (from - 1) % cols + 1 < cols ? from + 1 : 0; break;
        case NAVDIR_LEFT: to = (from - 1) % cols > 0 ? from - 1 : 0; break;
        // Down and up need no test of their own, as leaving the grid also leaves the range checked
        // below: in 4 rows of 3, down from 11 gives 14, above 12, and up from 2 gives -1.
        case NAVDIR_DOWN: to = from + cols; break;
        case NAVDIR_UP: to = from - cols; break;
        default: return E_INVALIDARG;
        }
        // An empty grid ends here too: its first child would be 1 with a count of 0. The result is
        // then still VT_EMPTY, set above.
        if (to < 1 || to > count)
            return S_FALSE;
        end->vt = VT_I4;
        end->lVal = to;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* child) override
    {
        const TStringGrid* grid = Grid();
        POINT p{x, y};
        RECT client;
        ScreenToClient(window_, &p);
        GetClientRect(window_, &client);
        // Points outside the client area, and all points once the grid has gone, are left to the
        // standard object.
        if (!grid || !PtInRect(&client, p))
            return ControlAccessible::accHitTest(x, y, child);
        const int dpi = forms::DpiOf(window_);
        // The opposite way to accLocation: the point is brought into logical units, so it can be
        // compared with CellRect directly.
        p = {forms::Unscaled(p.x, dpi), forms::Unscaled(p.y, dpi)};
        child->vt = VT_I4;
        child->lVal = CHILDID_SELF; // a grid line, or below the last row
        // PtInRect leaves out the right and bottom edges, so a point on an edge shared by two
        // cells belongs to the one that starts there. The number is the reverse of PlaceOf: row 1,
        // column 1 of 3 columns is 1 * 3 + 1 + 1 = 5.
        for (int row = 0; row < grid->RowCount(); ++row)
            for (int col = 0; col < grid->ColCount(); ++col)
                if (const RECT r = GridWidget::CellRect(*grid, col, row); PtInRect(&r, p))
                    child->lVal = row * grid->ColCount() + col + 1;
        return S_OK;
    }

private:
    // Counted from 0, fixed rows and columns included. PlaceOf fills it by position, so the order
    // of the two members matters.
    struct Place {
        int col, row;
    };

    static HRESULT Role(long value, VARIANT* role)
    {
        role->vt = VT_I4;
        role->lVal = value;
        return S_OK;
    }

    // Null when the window has gone or its control is no string grid. The pointer is good for the
    // current call only and must not be kept.
    const TStringGrid* Grid() const { return dynamic_cast<const TStringGrid*>(Control()); }

    bool Own(const VARIANT& child) const override
    {
        // The range follows the grid's present size, so a number a client remembers stops being
        // valid when the grid shrinks, and means another cell when the number of columns changes.
        const TStringGrid* grid = Grid();
        return grid && child.vt == VT_I4 && child.lVal >= 1 && child.lVal <= grid->RowCount() * grid->ColCount();
    }

    Place PlaceOf(const VARIANT& child) const // of an Own child
    {
        // With 3 columns, child 5 has index 4: column 4 % 3 = 1, row 4 / 3 = 1.
        const int index = int(child.lVal) - 1, cols = Grid()->ColCount();
        return {index % cols, index / cols};
    }
};

// A window's client area: the system's object, whose children are the controls' windows, and
// after them the graphic controls as simple elements, numbered on from the last window.
class FormAccessible final : public ControlAccessible {
public:
    using ControlAccessible::ControlAccessible;

    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override
    {
        // The standard object's count covers the child windows; the graphic controls have no
        // window and are added on top.
        if (FAILED(standard_->get_accChildCount(count)))
            return E_FAIL;
        *count += long(GraphicParts().size());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** dispatch) override
    {
        if (!Own(child))
            return ControlAccessible::get_accChild(child, dispatch);
        *dispatch = nullptr; // a simple element, with no object of its own
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override
    {
        // Own must come first: Part indexes the list without a check of its own.
        if (!Own(child))
            return ControlAccessible::get_accName(child, name);
        *name = nullptr;
        const String text = Part(child)->SpokenName();
        return text.empty() ? S_FALSE : Text(text, name);
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override
    {
        if (!Own(child))
            return ControlAccessible::get_accDescription(child, description);
        *description = nullptr;
        const String text = Part(child)->AccessibleDescription();
        return text.empty() ? S_FALSE : Text(text, description);
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override
    {
        if (!Own(child))
            return ControlAccessible::get_accRole(child, role);
        // Goes by the control's class; what is neither a label nor an image is presented as a
        // grouping.
        const TGraphicControl* part = Part(child);
        role->vt = VT_I4;
        role->lVal = dynamic_cast<const TLabel*>(part) ? ROLE_SYSTEM_STATICTEXT
                     : dynamic_cast<const TImage*>(part) ? ROLE_SYSTEM_GRAPHIC
                                                         : ROLE_SYSTEM_GROUPING;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT child) override
    {
        if (!Own(child))
            return ControlAccessible::accLocation(left, top, width, height, child);
        const TGraphicControl* part = Part(child);
        const int dpi = forms::DpiOf(window_);
        // A graphic control's position is in logical units from the client area's corner, so it is
        // scaled before it is turned into a screen point.
        POINT corner{forms::Scaled(part->Left(), dpi), forms::Scaled(part->Top(), dpi)};
        ClientToScreen(window_, &corner);
        *left = corner.x;
        *top = corner.y;
        *width = forms::Scaled(part->Width(), dpi);
        *height = forms::Scaled(part->Height(), dpi);
        return S_OK;
    }
    // A point on no control's window is on the topmost graphic control there, if any.
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* child) override
    {
        const HRESULT result = ControlAccessible::accHitTest(x, y, child);
        // Only the bare client area is examined further. Where a child window lies under the
        // point, or the point is outside, the standard object's answer stands.
        if (result != S_OK || child->vt != VT_I4 || child->lVal != CHILDID_SELF)
            return result;
        POINT p{x, y};
        ScreenToClient(window_, &p);
        const int dpi = forms::DpiOf(window_);
        p = {forms::Unscaled(p.x, dpi), forms::Unscaled(p.y, dpi)};
        const std::vector<const TGraphicControl*> parts = GraphicParts();
        // Runs from the end, so that of overlapping controls the later one in the list wins. The
        // index is unsigned, so it is tested before it is decremented; a plain countdown to i >= 0
        // would never end.
        for (size_t i = parts.size(); i-- > 0;) {
            const TGraphicControl* part = parts[i];
            // Left and top edges are inside, right and bottom ones outside, so controls that touch
            // don't both claim the point.
            if (p.x >= part->Left() && p.x < part->Left() + part->Width() && p.y >= part->Top()
                && p.y < part->Top() + part->Height()) {
                // With 4 child windows the first part is 5, so the one at index 2 is child 7. If
                // nothing matches, the child stays CHILDID_SELF, as the standard object left it.
                child->lVal = FirstPart() + long(i);
                break;
            }
        }
        return S_OK;
    }

private:
    // Asked of the form afresh at each call and empty once it has gone. The pointers belong to the
    // form's side and are not to be kept.
    std::vector<const TGraphicControl*> GraphicParts() const
    {
        const auto* form = dynamic_cast<const TForm*>(Control());
        return form ? form->AccessibleParts() : std::vector<const TGraphicControl*>{};
    }
    // Child numbers start at 1, so the parts follow at the window count plus 1. The number isn't
    // fixed: it moves when child windows are added or removed. If the count fails, windows stays
    // 0.
    long FirstPart() const
    {
        long windows = 0;
        standard_->get_accChildCount(&windows);
        return windows + 1;
    }
    bool Own(const VARIANT& child) const override
    {
        // With 4 child windows and 2 parts, 5 and 6 are own children; 1 to 4 belong to the
        // standard object.
        return child.vt == VT_I4 && child.lVal >= FirstPart() && child.lVal < FirstPart() + long(GraphicParts().size());
    }
    // Only for a child that Own has accepted, with no change to the form in between.
    const TGraphicControl* Part(const VARIANT& child) const { return GraphicParts()[size_t(child.lVal - FirstPart())]; }
};

} // namespace

// The part's number among its window's children, as FormAccessible numbers them.
void forms::peer::GraphicTextChanged(HWND client, const TGraphicControl& graphic, bool name)
{
    // Graphic controls are numbered only on a form, so for any other window there is no child to
    // name in the event.
    const auto* form = dynamic_cast<const TForm*>(forms::ControlOf(client));
    if (!form)
        return;
    const DWORD event = name ? EVENT_OBJECT_NAMECHANGE : EVENT_OBJECT_DESCRIPTIONCHANGE;
    if (!IsWinEventHookInstalled(event))
        return; // nobody listens: the part's number need not be found
    const std::vector<const TGraphicControl*> parts = form->AccessibleParts();
    const auto found = std::find(parts.begin(), parts.end(), &graphic);
    IAccessible* standard = nullptr;
    // The search is tested first, so the standard object is made only for a part that is in the
    // list, and neither early return leaves a reference behind.
    if (found == parts.end()
        || FAILED(CreateStdAccessibleObject(client, OBJID_CLIENT, IID_IAccessible, reinterpret_cast<void**>(&standard))))
        return;
    // Must stay the same sum as in FormAccessible::FirstPart, or listeners would ask about a
    // different child than the one that changed.
    long windows = 0;
    standard->get_accChildCount(&windows);
    standard->Release();
    // With 4 child windows, a change in the third part is announced as child 4 + 1 + 2 = 7. A
    // listener can then ask the client area's object for that child's new text.
    NotifyWinEvent(event, client, OBJID_CLIENT, LONG(windows + 1 + (found - parts.begin())));
}

namespace forms {

// Gives the result for a window's request for its accessible object, or 0 when there is nothing to
// offer here.
LRESULT AccessibleObject(HWND window, WPARAM wParam, LPARAM lParam)
{
    TControl* control = ControlOf(window);
    const bool grid = dynamic_cast<TStringGrid*>(control), form = IsForm(window);
    // The object identifier is a negative 32-bit number, and in a 64-bit lParam its upper half may
    // or may not carry the sign, so only the low 32 bits are compared. A plain control with
    // neither name nor description gets no wrapper, as it would add nothing; grids and forms get
    // one regardless, for the sake of their children.
    if (DWORD(lParam) != DWORD(OBJID_CLIENT) || !control
        || (!grid && !form && control->AccessibleName().empty() && control->AccessibleDescription().empty()))
        return 0;
    IAccessible* standard = nullptr;
    if (FAILED(CreateStdAccessibleObject(window, OBJID_CLIENT, IID_IAccessible, reinterpret_cast<void**>(&standard))))
        return 0;
    // From here the wrapper owns the standard object. The cast gives the two inner branches a
    // common pointer type, which the conditional operator needs.
    ControlAccessible* object = grid   ? new GridAccessible(window, standard)
                                : form ? static_cast<ControlAccessible*>(new FormAccessible(window, standard))
                                       : new ControlAccessible(window, standard);
    // The call takes the references it needs for the client, so the creator's own is dropped only
    // afterwards. If it fails, that release destroys the wrapper and the standard object with it,
    // and the error code is returned as the result.
    const LRESULT result = LresultFromObject(IID_IAccessible, wParam, static_cast<IAccessible*>(object));
    object->Release();
    return result;
}

} // namespace forms
