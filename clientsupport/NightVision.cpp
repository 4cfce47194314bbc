#include "clientsupport/NightVision.h"

#include <QApplication>

#include <map>

// System colour numbers: 0 scroll bar, 1 background, 2 active caption,
// 3 inactive caption, 4 menu, 5 window, 6 window frame, 7 menu text, 8 window
// text, 9 caption text, 10 active border, 11 inactive border, 12 application
// workspace, 13 highlight, 14 highlight text, 15 button face, 16 button
// shadow, 17 grey text, 18 button text, 19 inactive caption text, 20 button
// highlight, 21 3-D dark shadow, 22 3-D light, 23 tooltip text, 24 tooltip
// background, 26 hot light, 27 and 28 gradient captions.
const int CNightVision::m_ciaElements[kElementCount] = {21, 15, 15, 20, 20, 20, 20, 22, 16, 16, 10, 2,
                                                         12, 1,  1,  18, 9,  17, 13, 14, 11, 3,  19, 24,
                                                         23, 4,  7,  0,  5,  6,  8,  27, 28, 26};
const unsigned char CNightVision::m_ccolorrefaNight[kElementCount] = {
    64, 128, 128, 128, 128, 128, 192, 170, 192, 64, 224, 255, 64, 64, 128, 255, 64,
    0,  224, 64,  64,  128, 0,   32,  255, 128, 255, 128, 64, 128, 255, 128, 64, 224};

QPalette CNightVision::NightPalette()
{
    std::map<int, QColor> element;
    for (int i = 0; i < kElementCount; ++i) element[m_ciaElements[i]] = QColor(m_ccolorrefaNight[i], 0, 0);
    QPalette p;
    const std::pair<QPalette::ColorRole, int> roles[] = {
        {QPalette::Window, 15},          {QPalette::WindowText, 18},     {QPalette::Base, 5},
        {QPalette::AlternateBase, 15},   {QPalette::Text, 8},            {QPalette::Button, 15},
        {QPalette::ButtonText, 18},      {QPalette::BrightText, 14},     {QPalette::Light, 20},
        {QPalette::Midlight, 22},        {QPalette::Dark, 16},           {QPalette::Mid, 16},
        {QPalette::Shadow, 21},          {QPalette::Highlight, 13},      {QPalette::HighlightedText, 14},
        {QPalette::ToolTipBase, 24},     {QPalette::ToolTipText, 23},    {QPalette::Link, 26},
        {QPalette::LinkVisited, 26},     {QPalette::PlaceholderText, 17},
    };
    for (const auto& [role, e] : roles) p.setColor(role, element[e]);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, element[17]);
    return p;
}

CNightVision::CNightVision() = default;
CNightVision::~CNightVision() { Off(); }

void CNightVision::On()
{
    if (m_iOn) return;
    m_iOn = 1;
    SaveSystemColor();
    SetNightColor();
}

void CNightVision::Off()
{
    if (!m_iOn) return;
    m_iOn = 0;
    RestoreSystemColor();
}

void CNightVision::SaveSystemColor()
{
    if (qApp) m_saved = QApplication::palette();
}

void CNightVision::RestoreSystemColor()
{
    if (qApp) QApplication::setPalette(m_saved);
}

void CNightVision::SetNightColor()
{
    if (qApp) QApplication::setPalette(NightPalette());
}
