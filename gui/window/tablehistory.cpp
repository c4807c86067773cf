#include "tablehistory.h"

#include "lutmodel.h"

#include <QUndoCommand>

#include <algorithm>
#include <cstring>

// One change of the table: holds the table of the other side. Pushing it
// finds the change already made, so the first redo does nothing.
class TableSwap : public QUndoCommand {
public:
    TableSwap(TableHistory* history, const unsigned char* before, const LutModel::Lessons& lessonsBefore,
              const QString& text)
        : QUndoCommand(text), history_(history), otherLessons_(lessonsBefore)
    {
        std::memcpy(other_, before, LUT_SIZE);
    }
    void undo() override
    {
        history_->swapIn(other_, &otherLessons_);
        emit history_->stepUndone(text());
    }
    void redo() override
    {
        // The first redo is the push: the change is already made and was
        // told as it was made.
        if (applied_) {
            history_->swapIn(other_, &otherLessons_);
            emit history_->stepRedone(text());
        }
        applied_ = true;
    }

private:
    TableHistory* history_;
    unsigned char other_[LUT_SIZE];
    LutModel::Lessons otherLessons_;
    bool applied_ = false;
};

TableHistory::TableHistory(LutModel* model, QObject* parent) : QObject(parent), model_(model)
{
    stack_.setUndoLimit(STEP_LIMIT);
    std::memcpy(recorded_, model_->lutData(), LUT_SIZE);
    recordedLessons_ = model_->lessons();
}

TableHistory::~TableHistory()
{
    stack_.blockSignals(true);
}

int TableHistory::record(const QString& text)
{
    const unsigned char* table = model_->lutData();
    int changed = 0;
    for (int cell = 0; cell < LUT_SIZE; ++cell)
        changed += table[cell] != recorded_[cell];
    if (changed == 0) {
        recordedLessons_ = model_->lessons();
        return 0;
    }
    stack_.push(new TableSwap(this, recorded_, recordedLessons_, text));
    std::memcpy(recorded_, table, LUT_SIZE);
    recordedLessons_ = model_->lessons();
    return changed;
}

void TableHistory::markSaved() { stack_.setClean(); }

bool TableHistory::unsaved() const { return !stack_.isClean(); }

void TableHistory::swapIn(unsigned char* other, LutModel::Lessons* otherLessons)
{
    unsigned char* table = model_->lutData();
    std::swap_ranges(table, table + LUT_SIZE, other);
    std::memcpy(recorded_, table, LUT_SIZE);
    const LutModel::Lessons shown = model_->lessons();
    model_->setLessons(*otherLessons);
    *otherLessons = shown;
    recordedLessons_ = model_->lessons();
    model_->tableWritten();
}
