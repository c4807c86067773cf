// LumeyeGUI's application icon, in every size it is rendered in.
#pragma once

#include <QIcon>

QIcon lumeyeIcon();
