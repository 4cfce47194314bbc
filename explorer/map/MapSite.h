// A site shown on the map: the selected site or one of its folder's sites.
// The drawing pass fills in where its marker went.
#pragma once

#include <string>

struct CMapSite {
    double m_dLongitude = 0.0;
    double m_dLatitude = 0.0;
    int m_iElevation = 0;
    std::string m_strName; // Shift-JIS, as site records hold it
    int m_iDrawn = 0;
    int m_iX = 0;
    int m_iY = 0;
};
