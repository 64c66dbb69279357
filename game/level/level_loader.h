// The level file loader: LoadLevel replaces the loaded level by the one a
// level file describes.
#pragma once

// Loads the level file at path. 0, or 0x80004005 after the cause was
// logged.
int LoadLevel(const char* path);
