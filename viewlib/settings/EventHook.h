#pragma once

#include <QEvent>
#include <QObject>
#include <functional>
#include <utility>

// Runs `hook` on the events of one object; true drops the event. The hook is a child of that
// object, so it never outlives it, and it reaches nothing of a page that is being destroyed.
namespace shellview::settings {

class TEventHook : public QObject {
public:
    TEventHook(QObject* target, std::function<bool(QEvent*)> hook)
        : QObject(target), FHook(std::move(hook)) {
        target->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* e) override { return FHook(e); }

private:
    std::function<bool(QEvent*)> FHook;
};

}  // namespace shellview::settings
