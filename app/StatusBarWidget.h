#pragma once

#include <QWidget>

namespace melvora {

// The window's status bar 状态条1: a plain widget that holds its parts as labels, placed by the
// layout, and that screen readers know as a status bar (AT-SPI role "status bar"), so their
// command for reading the status bar finds it and reads its parts.
class StatusBarWidget : public QWidget {
    Q_OBJECT
public:
    explicit StatusBarWidget(QWidget* parent);
};

}  // namespace melvora
