// The undo history of the colour table. Every user action that changes the
// table becomes one step, which holds the table as it stood on the other
// side of the change (4096 bytes) and what the drags had taught its classes
// then (their lessons, whose frames are shared, not copied): undo and redo
// swap them in. The history
// also knows whether the table has changed since it was last saved, loaded,
// flashed to the camera or read from it.
#pragma once

#include "camera_types.h"
#include "lutmodel.h"

#include <QObject>
#include <QUndoStack>


class TableHistory : public QObject {
    Q_OBJECT
public:
    // The number of steps kept; older ones are dropped.
    static constexpr int STEP_LIMIT = 100;

    explicit TableHistory(LutModel* model, QObject* parent = nullptr);
    // Quietly: the stack's clearing as it goes is no news to the window,
    // which is being destroyed too.
    ~TableHistory() override;

    // Makes one step of whatever changed since the last step, if any cell
    // did; text names the action ("Erase LUT"). Returns the number of
    // table cells that changed: 0 makes no step (lessons changed meanwhile
    // go with the next step).
    int record(const QString& text);
    // The table now is what a file or the camera holds.
    void markSaved();
    bool unsaved() const;

    QUndoStack* stack() { return &stack_; }

signals:
    // The step of this name was taken back, or brought back.
    void stepUndone(const QString& text);
    void stepRedone(const QString& text);

private:
    friend class TableSwap;
    // Exchanges the table with other, keeping the record of what is shown.
    void swapIn(unsigned char* other, LutModel::Lessons* otherLessons);

    LutModel* model_;
    QUndoStack stack_;
    unsigned char recorded_[LUT_SIZE];  // the table as of the last step
    LutModel::Lessons recordedLessons_;  // and the lessons
};
