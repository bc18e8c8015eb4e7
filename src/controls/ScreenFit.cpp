/*
 * Keeps windows inside the screen's free area. FitOnScreen computes a window's placement, and
 * FrameMarginsOf measures or estimates the window frame. TFittingScrollArea asks for its content's
 * size up to a given room and adds the scroll bars it will need. ScrollWhenShort and
 * ScrollFormWhenShort put content into such an area. KeepOnScreen attaches a coScreenFit to a
 * window. On each showing the program causes, it shrinks the window to the free area, through the
 * first fitting scroll area when the layout fixes the size and by resizing otherwise. It then
 * centres the window over its parent or the screen unless the window was moved.
 */
#include "controls/ScreenFit.h"

#include <QEvent>
#include <QLayout>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <vector>

QRect FitOnScreen(const QRect& wanted, const QMargins& margins, const QRect& available, const QSize& minimum)
{
    const QRect frame = wanted.marginsAdded(margins);
    // A window whose frame already fits keeps its place and size.
    if (available.contains(frame))
        return wanted;

    const QSize room = available.marginsRemoved(margins).size();
    // The size is capped by the room but not below the minimum: wanted 800x900, room 1000x700 and
    // minimum 300x200 give 800x700.
    const QSize size(std::max(std::min(wanted.width(), room.width()), minimum.width()),
                     std::max(std::min(wanted.height(), room.height()), minimum.height()));
    QRect placed(wanted.topLeft(), size);
    // Only a window whose size changed is centred again.
    if (size != wanted.size())
        placed.moveCenter(available.marginsRemoved(margins).center());
    // Into the area: the title bar first, should the window still be larger than the area.
    const QRect area = available.marginsRemoved(margins);
    // max is applied last, so it wins: in an area with left 0 and right 999, a window 1200 wide
    // gets min(left, -200), then max(0, …) = 0.
    placed.moveLeft(std::max(area.left(), std::min(placed.left(), area.right() + 1 - placed.width())));
    placed.moveTop(std::max(area.top(), std::min(placed.top(), area.bottom() + 1 - placed.height())));
    return placed;
}

QMargins FrameMarginsOf(const QWidget& window)
{
    const QRect frame = window.frameGeometry();
    const QRect client = window.geometry();
    const QMargins margins(client.left() - frame.left(), client.top() - frame.top(),
                           frame.right() - client.right(), frame.bottom() - client.bottom());
    // Null margins mean no frame has been measured, since frame and client coincide; 4-pixel
    // borders plus the style's title bar height stand in.
    if (!margins.isNull())
        return margins;
    const int border = 4;
    return QMargins(border, window.style()->pixelMetric(QStyle::PM_TitleBarHeight) + border, border, border);
}

TFittingScrollArea::TFittingScrollArea(QWidget* parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    // The content is stretched to fill the area whenever the area is larger than the content.
    setWidgetResizable(true);
}

void TFittingScrollArea::SetRoom(const QSize& room)
{
    // The content keeps its own size, as its controls ask for it now (fonts and style applied);
    // scrolling shows the rest.
    if (QWidget* content = widget(); content && content->layout()) {
        // The old minimum is cleared first, so the new one comes from the current hints alone. The
        // content is then held at that size, and the area scrolls instead of squeezing it.
        content->setMinimumSize(0, 0);
        content->setMinimumSize(content->sizeHint().expandedTo(content->minimumSizeHint()));
    }
    room_ = room;
    // Makes the layouts ask for the new hints.
    updateGeometry();
}

QSize TFittingScrollArea::ContentSize() const
{
    const QWidget* content = widget();
    if (!content)
        return QSize(0, 0);
    const QSize own =
        content->layout() ? content->sizeHint().expandedTo(content->minimumSizeHint()) : content->size();
    // frameWidth is counted on both sides.
    const int frame = 2 * frameWidth();
    return own + QSize(frame, frame);
}

QSize TFittingScrollArea::sizeHint() const
{
    QSize size = ContentSize();
    // With no room set (an invalid size), the area asks for all of its content and needs no scroll
    // bars.
    if (!room_.isValid())
        return size;
    // A scroll bar along one side takes room across the other.
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    // Content 400x600 with room 500x500 and 16-pixel bars: height exceeds, width becomes 416,
    // which still fits, so the hint is 416x500. A horizontal bar that pushes the height over the
    // room adds the vertical bar's width as well.
    const bool vertical = size.height() > room_.height();
    if (vertical)
        size.rwidth() += bar;
    if (size.width() > room_.width()) {
        size.rheight() += bar;
        if (!vertical && size.height() > room_.height())
            size.rwidth() += bar;
    }
    return size.boundedTo(room_);
}

QSize TFittingScrollArea::minimumSizeHint() const
{
    // Layouts cannot give the area less than it asked for.
    return sizeHint();
}

TFittingScrollArea* ScrollWhenShort(QWidget& widget)
{
    QWidget* parent = widget.parentWidget();
    auto* area = new TFittingScrollArea(parent);
    area->setObjectName(widget.objectName() + QStringLiteral("Scroll"));
    if (parent && parent->layout())
        delete parent->layout()->replaceWidget(&widget, area);
    area->setWidget(&widget);
    return area;
}

TFittingScrollArea* ScrollFormWhenShort(QWidget& form)
{
    // The tab order of the form's controls, to be given back after they moved.
    std::vector<QWidget*> tabOrder;
    for (QWidget* next = form.nextInFocusChain(); next && next != &form; next = next->nextInFocusChain()) {
        // Only controls that Tab reaches are recorded, in focus-chain order.
        if (next->focusPolicy() & Qt::TabFocus)
            tabOrder.push_back(next);
    }

    auto* content = new QWidget;
    content->setObjectName(form.objectName() + QStringLiteral("Content"));
    // Fixed at the form's present size, so the moved controls keep their positions and the content
    // keeps its extent.
    content->setFixedSize(form.size());
    const QObjectList children = form.children(); // a copy: moving a control changes the list
    for (QObject* child : children) {
        auto* control = qobject_cast<QWidget*>(child);
        if (!control || control->isWindow())
            continue;
        // Read before setParent, which hides a widget; setVisible then brings back only the
        // controls that were shown.
        const bool hidden = control->isHidden();
        const QRect place = control->geometry();
        control->setParent(content);
        control->setGeometry(place);
        control->setVisible(!hidden);
    }
    auto* area = new TFittingScrollArea;
    area->setObjectName(form.objectName() + QStringLiteral("Scroll"));
    area->setWidget(content);
    auto* layout = new QVBoxLayout(&form);
    layout->setContentsMargins(0, 0, 0, 0);
    // The form takes exactly the area's hint, and coScreenFit::FitFixedLayout looks for this
    // constraint.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(area);
    for (std::size_t i = 1; i < tabOrder.size(); ++i)
        QWidget::setTabOrder(tabOrder[i - 1], tabOrder[i]);
    return area;
}

// As a child of the window, it is freed with it.
coScreenFit::coScreenFit(QWidget& window) : QObject(&window), window_(window)
{
    window.installEventFilter(this);
}

bool coScreenFit::eventFilter(QObject* watched, QEvent* event)
{
    // Returns false every time, so the window still gets every event.
    if (watched != &window_ || event->spontaneous())
        return false;
    // Restoring a minimised window is no new showing.
    if (event->type() == QEvent::Show)
        Fit();
    // The next showing is centred again, as a dialog that nobody moved is.
    if (event->type() == QEvent::Hide && placed_) {
        // Only a placement made by this object is forgotten; setGeometry sets WA_Moved.
        window_.setAttribute(Qt::WA_Moved, false);
        placed_ = false;
    }
    return false;
}

void coScreenFit::Fit()
{
    const QScreen* screen = window_.screen();
    // Maximised and full-screen windows keep the window manager's size.
    if (!screen || window_.isMaximized() || window_.isFullScreen())
        return;
    const QRect available = screen->availableGeometry();
    const QMargins margins = FrameMarginsOf(window_);
    const QSize room = available.marginsRemoved(margins).size();
    if (QLayout* layout = window_.layout(); layout && layout->sizeConstraint() == QLayout::SetFixedSize) {
        FitFixedLayout(room);
    } else {
        // A window the user resized keeps the user's size where it fits.
        if (!wanted_.isValid() || window_.size() != fitted_)
            wanted_ = window_.size();
        fitted_ = wanted_.boundedTo(room).expandedTo(window_.minimumSize());
        if (fitted_ != window_.size())
            window_.resize(fitted_);
    }
    Place(available, margins);
}

void coScreenFit::Place(const QRect& available, const QMargins& margins)
{
    QRect wanted = window_.geometry();
    if (!window_.testAttribute(Qt::WA_Moved)) {
        const QWidget* parent = window_.parentWidget() ? window_.parentWidget()->window() : nullptr;
        // The parent's frame centre is used only while the parent is visible.
        wanted.moveCenter(parent && parent->isVisible() ? parent->frameGeometry().center()
                                                        : available.center());
        placed_ = true;
    }
    const QRect placed = FitOnScreen(wanted, margins, available, window_.minimumSize());
    // A centred window is always set. Otherwise it is set only when fitting changed its geometry.
    if (placed_ || placed != window_.geometry())
        window_.setGeometry(placed);
}

void coScreenFit::FitFixedLayout(const QSize& room)
{
    QList<TFittingScrollArea*> areas = window_.findChildren<TFittingScrollArea*>();
    // Areas inside other windows among the children are left out.
    areas.removeIf([this](const TFittingScrollArea* area) { return area->window() != &window_; });
    for (TFittingScrollArea* area : areas)
        area->SetRoom(QSize());
    // With every room cleared, the layout sizes the window to all of its content, and slack is
    // negative where the free area is short.
    window_.layout()->activate();
    const QSize slack = room - window_.size();
    if (areas.isEmpty() || (slack.width() >= 0 && slack.height() >= 0))
        return;
    // The outermost area gives up what the window lacks, and takes what the window has to spare
    // for its scroll bars.
    TFittingScrollArea* area = areas.constFirst();
    // Content 600x900 with slack (100, -200) gives room 700x700, and the area adds its vertical
    // bar inside those 700 pixels.
    area->SetRoom(area->ContentSize() + slack);
    window_.layout()->activate();
}

void KeepOnScreen(QWidget& window)
{
    // Owned by the window as its child; no one needs to keep the pointer.
    new coScreenFit(window);
}
