#pragma once
// The Tab key's order through a window's controls.

class QWidget;

// Keeps the Tab chain of the window's controls in reading order: lines from top to
// bottom, each from left to right, as the controls stand on screen. The order is taken
// again at every showing and whenever a page control shows another page, once the
// controls are where the user sees them.
void KeepReadingOrder(QWidget *window);

// Orders the chain once, now.
void SortTabOrder(QWidget *window);
