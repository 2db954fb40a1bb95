// The Qt signal behind each kind of event the event table names.
#pragma once

#include "form.h"

#include <QObject>

#include <functional>

// Connects `handler` to the event of `control`, for as long as `context` lives; false when the
// control has no event of that kind.
bool connectEvent(QObject *control,
                  Colour::Event event,
                  QObject *context,
                  std::function<void()> handler);

// Ends every connection of the event of `control` to `receiver`; false when there was none.
bool disconnectEvent(QObject *control, Colour::Event event, QObject *receiver);
