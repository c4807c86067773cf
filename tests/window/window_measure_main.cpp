// window_measure.exe: the measuring run of the window's first start on
// the platform it is started on (under Wine: the windows platform, with
// the fonts and dots per inch of the prefix).
//   window_measure --measure [--clip] [PICTURE.png]
#include "window_measure.h"

int main(int argc, char** argv)
{
    return measureFirstStart(argc, argv);
}
