// SPDX-License-Identifier: MIT
// What a screen reader reads of a window's client area: Qt's interfaces of its widgets, and
// after them its graphic controls as parts of it (TForm::AccessibleParts), each with the name
// and description the control gives.
#include "forms/peer.h"
#include "forms/qt/qt.h"

#include <QAccessibleWidget>
#include <QWidget>

#include <algorithm>
#include <map>

namespace {

// Lets assistive tools walk a window's client area as one list of children, by index, by screen
// point or by reverse lookup. ClientAccessible answers each such call from the form's current list
// of parts, so a control that comes or goes needs no notice here. What it keeps is the registered
// id of each part's interface, keyed by the control's address. A PartAccessible asks its client
// whether its control is still listed before it gives text or a place. Text changes travel the
// other way: GraphicTextChanged finds the client's interface and sends Qt an event on the part's
// own.
class ClientAccessible;

// A graphic control as a part of its window's client area: valid while the window lists it.
class PartAccessible : public forms::SimpleAccessible {
public:
    PartAccessible(ClientAccessible* client, const TGraphicControl* graphic) : client_(client), graphic_(graphic) {}

    bool isValid() const override;
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QString text(QAccessible::Text t) const override
    {
        // The interface stays registered after its control leaves the list, so graphic_ is
        // followed only once the client still lists it.
        if (!isValid())
            return {};
        if (t == QAccessible::Name)
            return forms::Text(graphic_->SpokenName());
        if (t == QAccessible::Description)
            return forms::Text(graphic_->AccessibleDescription());
        return {};
    }
    QRect rect() const override;
    QAccessible::Role role() const override
    {
        if (dynamic_cast<const TLabel*>(graphic_))
            return QAccessible::StaticText;
        return dynamic_cast<const TImage*>(graphic_) ? QAccessible::Graphic : QAccessible::Grouping;
    }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.readOnly = true;
        state.invisible = !isValid();
        return state;
    }

private:
    ClientAccessible* client_;
    const TGraphicControl* graphic_;
};

// A client area: its widgets' interfaces, then its parts, each part's interface made when first
// asked for and kept while the window lives.
class ClientAccessible : public QAccessibleWidget {
public:
    ClientAccessible(QWidget* client, QAccessible::Role role, const TForm& form)
        : QAccessibleWidget(client, role), form_(form)
    {
    }
    ~ClientAccessible() override
    {
        // Qt owns the registered interfaces and deletes them by id. They go here because each
        // holds a plain pointer to this object.
        for (const auto& [graphic, id] : parts_)
            QAccessible::deleteAccessibleInterface(id);
    }

    std::vector<const TGraphicControl*> Parts() const { return form_.AccessibleParts(); }

    QAccessibleInterface* Part(const TGraphicControl* graphic) const
    {
        // A control not met before gets a new entry holding 0, which is no id; the reference then
        // stores the registered one in the map.
        QAccessible::Id& id = parts_[graphic];
        if (!id)
            id = QAccessible::registerAccessibleInterface(new PartAccessible(const_cast<ClientAccessible*>(this), graphic));
        return QAccessible::accessibleInterface(id);
    }

    int childCount() const override { return QAccessibleWidget::childCount() + int(Parts().size()); }

    QAccessibleInterface* child(int index) const override
    {
        const int widgets = QAccessibleWidget::childCount();
        // With 3 widgets and 2 parts, indexes 0 to 2 are widgets, 3 and 4 are parts, and 5 gives
        // null.
        if (index < widgets)
            return QAccessibleWidget::child(index);
        const std::vector<const TGraphicControl*> parts = Parts();
        return size_t(index - widgets) < parts.size() ? Part(parts[size_t(index - widgets)]) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const std::vector<const TGraphicControl*> parts = Parts();
        // Looks up with find, not Part, so that asking makes no interface. With 3 widgets the
        // second part gives 3 + 1 = 4, the index child takes.
        for (size_t i = 0; i < parts.size(); ++i)
            if (const auto found = parts_.find(parts[i]);
                found != parts_.end() && QAccessible::accessibleInterface(found->second) == child)
                return QAccessibleWidget::childCount() + int(i);
        return QAccessibleWidget::indexOfChild(child);
    }

    // A point on no widget is on the topmost part there, if any.
    QAccessibleInterface* childAt(int x, int y) const override
    {
        if (QAccessibleInterface* widget = QAccessibleWidget::childAt(x, y))
            return widget;
        const QPoint p = this->widget()->mapFromGlobal(QPoint(x, y));
        const std::vector<const TGraphicControl*> parts = Parts();
        // Walked from the end, as a later part counts as lying over an earlier one.
        for (auto part = parts.rbegin(); part != parts.rend(); ++part)
            if (QRect((*part)->Left(), (*part)->Top(), (*part)->Width(), (*part)->Height()).contains(p))
                return Part(*part);
        return nullptr;
    }

    QPoint ToScreen(QPoint p) const { return widget()->mapToGlobal(p); }

    // Compares addresses without following the pointer, so it can be asked about a control that no
    // longer exists.
    bool Lists(const TGraphicControl* graphic) const
    {
        const std::vector<const TGraphicControl*> parts = Parts();
        return std::find(parts.begin(), parts.end(), graphic) != parts.end();
    }

private:
    const TForm& form_;
    // Mutable because the const queries fill it through Part.
    mutable std::map<const TGraphicControl*, QAccessible::Id> parts_;
};

// The client's own check comes first, so the form is not asked for its parts once the widget is
// gone.
bool PartAccessible::isValid() const { return client_->isValid() && client_->Lists(graphic_); }
QWindow* PartAccessible::window() const { return client_->window(); }
QAccessibleInterface* PartAccessible::parent() const { return client_; }
QRect PartAccessible::rect() const
{
    if (!isValid())
        return {};
    // Left and Top count from the client area's corner, while Qt expects screen coordinates.
    const QPoint corner = client_->ToScreen(QPoint(graphic_->Left(), graphic_->Top()));
    return {corner, QSize(graphic_->Width(), graphic_->Height())};
}

} // namespace

namespace forms {
QAccessibleInterface* NewClientAccessible(QWidget* client, QAccessible::Role role, const TForm& form)
{
    return new ClientAccessible(client, role, form);
}
}

void forms::peer::GraphicTextChanged(QWidget* client, const TGraphicControl& graphic, bool name)
{
    auto* accessible = dynamic_cast<ClientAccessible*>(QAccessible::queryAccessibleInterface(client));
    // Without the Lists check, Part would register an interface for a control the window does not
    // list.
    if (!accessible || !accessible->Lists(&graphic))
        return;
    QAccessibleEvent event(accessible->Part(&graphic), name ? QAccessible::NameChanged : QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&event);
}
