// Millisecond timer over SDL's tick counter: the screen measures frame times
// with it and start-up times its wait.
#pragma once

class CPZHPC {
public:
    CPZHPC();
    virtual ~CPZHPC();

    // start = the tick count now; 0.
    int Start();
    // Milliseconds since start.
    unsigned int GetTime() const;
    // Polls GetTime until it reaches ms; the time read last.
    unsigned int WaitUntil(unsigned int ms) const;
    void Reset();
    void SetStart(unsigned int ticks);

    unsigned int start;
};
