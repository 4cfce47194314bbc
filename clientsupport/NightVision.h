// Night colours for a client program: a dark red palette for the program's
// own windows, and back. Only this program changes; the desktop's colours
// and other programs stay as they are.
#pragma once

#include <QPalette>

class CNightVision {
public:
    CNightVision();
    virtual ~CNightVision();
    CNightVision(const CNightVision&) = delete;
    CNightVision& operator=(const CNightVision&) = delete;

    void On();
    void Off();
    bool IsOn() const { return m_iOn != 0; }
    void SaveSystemColor();
    void RestoreSystemColor();
    void SetNightColor();

    // The system colour elements and their night reds (green and blue 0),
    // applied in entry order: a later entry for the same element wins.
    static constexpr int kElementCount = 34;
    static const int m_ciaElements[kElementCount];
    static const unsigned char m_ccolorrefaNight[kElementCount];
    // The night palette built from the two tables.
    static QPalette NightPalette();

private:
    int m_iOn = 0;
    QPalette m_saved;
};
