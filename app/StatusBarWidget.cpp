#include "app/StatusBarWidget.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace melvora {

namespace {

// Qt gives a plain widget the role of a client area ("filler" to AT-SPI). A QStatusBar would
// have the right role, but it lays its parts out itself and hides them behind status messages;
// this keeps the fixed layout and only names the role.
QAccessibleInterface* StatusBarAccessible(const QString& className, QObject* object) {
    if (object == nullptr || !object->isWidgetType() ||
        className != QLatin1String(StatusBarWidget::staticMetaObject.className())) {
        return nullptr;
    }
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::StatusBar);
}

}  // namespace

StatusBarWidget::StatusBarWidget(QWidget* parent) : QWidget(parent) {
    // Before any screen reader asks for this widget, and only once for the whole program.
    [[maybe_unused]] static const bool installed = [] {
        QAccessible::installFactory(StatusBarAccessible);
        return true;
    }();
}

}  // namespace melvora
