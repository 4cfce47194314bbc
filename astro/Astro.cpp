#include "astro/Astro.h"

#include <cmath>

int CAstro::DegreeToDMS(int wrap, double x, int* d, int* m, int* s)
{
    const double a = std::fabs(x);
    int deg = int(std::floor(a));
    const double minutes = (a - deg) * 60.0;
    int min = int(std::floor(minutes));
    const double r = (minutes - min) * 60.0;
    int sec = int(std::floor(r));
    if (r - sec >= 0.5) ++sec;
    if (sec >= 60) {
        sec = 0;
        ++min;
    }
    if (min >= 60) {
        min = 0;
        ++deg;
    }
    if (wrap != 0 && deg >= wrap) deg -= wrap;
    *d = deg;
    *m = min;
    *s = sec;
    return x >= 0 ? 1 : 0;
}

double CAstro::DMStoDegree(int d, int m, int s)
{
    const double fraction = m / 60.0 + s / 3600.0;
    return d >= 0 ? d + fraction : d - fraction;
}
