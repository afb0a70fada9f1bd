#pragma once

#include <chrono>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace poker::holdem_ledger::testing {

// Runs the event loop until `done` holds or the deadline passes; whether it holds. A
// ticking timer wakes the loop so that the deadline is seen even when nothing arrives.
template <typename Condition>
bool run_events_until(Condition done,
                      std::chrono::milliseconds deadline = std::chrono::seconds(60)) {
    QDeadlineTimer const expiry(deadline);
    QTimer tick;
    tick.start(10);
    while (!done()) {
        if (expiry.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

}  // namespace poker::holdem_ledger::testing
