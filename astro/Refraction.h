// Atmospheric refraction for an altitude above the horizon, corrected for air
// temperature and pressure, by a table with correction tables or by
// Chebyshev series. Results in degrees.
#pragma once

struct CRefractionData {
    double m_dAltitude;   // apparent altitude, degrees; -9999 ends the table
    double m_dRefraction; // minutes of arc at 10 degC and 760 mmHg
};

class CRefraction {
public:
    enum Method { QueryTable = 0, ExtermelyPrecise = 1 };

    CRefraction() = default;
    virtual ~CRefraction();
    CRefraction(const CRefraction&) = default;
    CRefraction& operator=(const CRefraction&) = default;

    // mode 1: series, anything else: table. h is the apparent altitude in
    // degrees, t degrees Celsius, p hectopascals. The second double plays no part.
    double Calculate(int mode, double h, double unused, int t, unsigned p) const;
    // The refraction to add to the true altitude h0, by iteration.
    double CalculateApparent(int mode, double h0, double unused, int t, unsigned p) const;

    static const CRefractionData m_cRefraction[];
    static const int m_ciRefractionComplementIndex[];
    static const int m_ciRefractionTemperatureIndex[];
    static const int m_ciRefractionHectopascalIndex[];
    static const int m_ciRefractionComplementTemperature[9][10];
    static const int m_ciRefractionComplementHectopascal[9][4];

protected:
    double CalculateQueryTable(double h, int t, unsigned p) const;
    // Base refraction e in minutes of arc, corrected; minutes of arc.
    double CalculateQueryTableComplement(double e, int t, unsigned p) const;
    double CalculateExtermelyPrecise(double h, int t, unsigned p) const;
};
