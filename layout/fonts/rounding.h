// Scaling doubles to integers: rounded half away from zero (add 0.5 to a
// positive value, subtract 0.5 from a negative one, truncate), saturating at
// the int range; NaN gives 0.
#ifndef OVL_FONTS_ROUNDING_H
#define OVL_FONTS_ROUNDING_H

#include <climits>
#include <cmath>

inline int round_half_away(double value)
{
    if (std::isnan(value))
        return 0;
    const double r = value >= 0 ? value + 0.5 : value - 0.5;
    if (r >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (r <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(r);
}

#endif
