// The note above the region table, beside the camera's result: how the
// picture the result is drawn on relates to it ("picture taken right after
// these results", "picture taken 42 s before these results"), or, while
// live results run, how many results come per second.
#pragma once

#include "ratemeter.h"

#include <QObject>
#include <QString>

class QLabel;
class QTableWidget;

class ResultNote : public QObject {
    Q_OBJECT
public:
    // Puts its label above the region table, in the table's place in its
    // grid layout.
    explicit ResultNote(QTableWidget* regionTable, QObject* parent = nullptr);

    // A single result's note; ends a live count.
    void showText(const QString& text);
    // A live result came (ok) or the camera gave none.
    void liveResult(bool ok);
    // Live results stopped: the count goes.
    void endLive();

    QLabel* label() const { return label_; }

private:
    QLabel* label_;
    RateMeter live_;
    bool counting_ = false;
};
