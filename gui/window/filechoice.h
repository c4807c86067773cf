// Choosing the files the window reads and writes: the file dialogs start in
// the folder of the last file of the same kind (kept in the settings), and
// a name typed without an extension gets the file type's.
#pragma once

#include <QString>

class QWidget;

// The settings keys of the folders remembered.
inline constexpr char LUT_SAVE_FOLDER[] = "folders/lutSave";
inline constexpr char LUT_LOAD_FOLDER[] = "folders/lutLoad";
inline constexpr char IMAGE_SAVE_FOLDER[] = "folders/imageSave";
inline constexpr char IMAGE_LOAD_FOLDER[] = "folders/imageLoad";
inline constexpr char CAMERA_SETTINGS_FOLDER[] = "folders/cameraSettings";

// The folder of the last file under key, "." before the first.
QString lastFolder(const char* key);
void rememberFolder(const char* key, const QString& fileName);

// Where the camera settings a table was trained under go: beside the
// table, named after it (ball.lut: ball.camera.txt in the same folder).
// Before the table has a file, camera.txt in the folder of the last
// settings file.
QString cameraSettingsNameFor(const QString& tableFile);

// The name to save under: the type's extension is added when the typed
// name has none (a device or FIFO is written as named). The dialog asked
// about replacing the name as typed, so the name with the extension is
// asked about here. Empty when the user declines.
QString savingName(QWidget* parent, QString fileName, const QString& suffix, const QString& caption);
