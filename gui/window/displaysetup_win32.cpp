#include "displaysetup.h"

void chooseDisplayDefaults() {}
