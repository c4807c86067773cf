// What a camera operation of the window's camera session leaves besides
// its own data: how it ended and the state of the link after it.
#pragma once

struct CameraOutcome {
    bool ok = false;         // the link reported success
    bool cancelled = false;  // stopped at the user's request before it was done
    bool lost = false;       // the camera's device has gone, during this operation or before it
};

struct CameraLinkState {
    bool portOpen = false;
    int camModel = 0;
};
