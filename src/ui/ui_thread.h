// How a worker thread hands a result to a window: never by touching the
// window, always by a call queued to the UI thread, which drops the call when
// the window is gone by then.
#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

#include <utility>

namespace htonal {

// Runs fn(*window) later on the UI thread, unless the window no longer
// exists then. Callable from any thread; without an application it does nothing.
template <class Window, class Fn>
void PostToWindow(QPointer<Window> window, Fn fn) {
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [window = std::move(window), fn = std::move(fn)]() mutable {
        if (window) fn(*window);
      },
      Qt::QueuedConnection);
}

}  // namespace htonal
