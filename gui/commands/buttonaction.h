// A menu entry that stands for one of the window's buttons: choosing it
// clicks the button, so the button's own slot runs with the button's own
// checks, and the entry is on, off, checked or unchecked exactly when the
// button is. The window keeps enabling and checking its buttons as it
// always did; their menu entries follow.
#pragma once

class QAction;
class QAbstractButton;

// Ties action to button for as long as both live. A checkable button
// makes the action checkable. Tying an action to a second button is not
// supported; once the button is gone, another may take its place.
void mirrorButton(QAction* action, QAbstractButton* button);
