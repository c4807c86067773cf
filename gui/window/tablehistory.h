// The undo history of the colour table. Every user action that changes the
// table becomes one step, which holds the table as it stood on the other
// side of the change (4096 bytes): undo and redo swap it in. The history
// also knows whether the table has changed since it was last saved, loaded,
// flashed to the camera or read from it.
#pragma once

#include "camera_types.h"

#include <QObject>
#include <QUndoStack>

#include <functional>

class LUTView;

class TableHistory : public QObject {
    Q_OBJECT
public:
    // The number of steps kept; older ones are dropped.
    static const int STEP_LIMIT = 100;

    // redraw is called after every undo and redo, with the table in place.
    TableHistory(LUTView* view, std::function<void()> redraw, QObject* parent = nullptr);

    // Makes a step of whatever changed since the last step, if anything did.
    void record(const QString& text);
    // The table now is what the file or the camera holds.
    void markSaved();
    bool unsaved() const;

    QUndoStack* stack() { return &stack_; }

private:
    friend class TableSwap;
    // Exchanges the table with other, keeping the record of what is shown.
    void swapIn(unsigned char* other);

    LUTView* view_;
    std::function<void()> redraw_;
    QUndoStack stack_;
    unsigned char recorded_[LUT_SIZE];  // the table as of the last step
};
