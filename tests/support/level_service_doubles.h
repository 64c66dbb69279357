// A recorder of the loading picture the level loader draws at the start of
// every load: installed as the level flow's picture drawing
// (g_LevelFlowServices.drawPicture), it counts the draws. Tests install it
// with a loading picture of their own, read and reset the record.
#pragma once

class CPZTexture;

namespace vtxtest {

struct LevelServiceRecord {
    int loadingPictures = 0; // pictures drawn

    void Reset() { *this = LevelServiceRecord(); }
};

LevelServiceRecord& LevelServices();

// Counts one draw; a g_LevelFlowServices.drawPicture.
void RecordLoadingPicture(CPZTexture* picture, int alpha);

} // namespace vtxtest
