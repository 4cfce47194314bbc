// Angle helpers, rotations and great circles.
#pragma once

class CAstro {
public:
    // Splits |x| into whole degrees, minutes and rounded seconds (a second or
    // minute of 60 carries over); with wrap non-zero, d >= wrap becomes d - wrap.
    // Returns 1 when x >= 0, else 0.
    static int DegreeToDMS(int wrap, double x, int* d, int* m, int* s);
    static double DMStoDegree(int d, int m, int s);
};
