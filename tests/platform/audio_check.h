// Measurements on rendered audio for the sound tests: pitch, level, harmonic make-up, onsets.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

namespace audiocheck {

// Fundamental frequency by the YIN difference function over `length` samples from `from`.
// 0 when no period between minHz and maxHz stands out.
inline double pitchHz(const std::vector<float> &x, int rate, std::size_t from, std::size_t length,
                      double minHz = 60, double maxHz = 2000) {
    const std::size_t maxLag = static_cast<std::size_t>(rate / minHz);
    const std::size_t minLag = static_cast<std::size_t>(rate / maxHz);
    if (from + length + maxLag > x.size()) return 0;
    std::vector<double> d(maxLag + 2, 0.0);
    for (std::size_t lag = 1; lag <= maxLag + 1; ++lag) {
        double sum = 0;
        for (std::size_t j = from; j < from + length; ++j) {
            const double diff = x[j] - x[j + lag];
            sum += diff * diff;
        }
        d[lag] = sum;
    }
    // Cumulative mean normalised difference; the first dip under the threshold is the period.
    std::vector<double> cmnd(d.size(), 1.0);
    double running = 0;
    for (std::size_t lag = 1; lag < d.size(); ++lag) {
        running += d[lag];
        cmnd[lag] = running > 0 ? d[lag] * lag / running : 1.0;
    }
    for (std::size_t lag = std::max<std::size_t>(minLag, 2); lag <= maxLag; ++lag) {
        if (cmnd[lag] < 0.15) {
            while (lag + 1 <= maxLag && cmnd[lag + 1] < cmnd[lag]) ++lag;
            // Parabola through the dip and its neighbours for a fraction of a sample.
            const double a = cmnd[lag - 1], b = cmnd[lag], c = cmnd[lag + 1];
            const double denom = a - 2 * b + c;
            const double shift = denom != 0 ? 0.5 * (a - c) / denom : 0;
            return rate / (lag + shift);
        }
    }
    return 0;
}

inline double rms(const std::vector<float> &x, std::size_t from, std::size_t length) {
    double sum = 0;
    std::size_t n = 0;
    for (std::size_t i = from; i < std::min(x.size(), from + length); ++i, ++n) sum += double(x[i]) * x[i];
    return n ? std::sqrt(sum / n) : 0;
}

inline float peak(const std::vector<float> &x, std::size_t from, std::size_t length) {
    float m = 0;
    for (std::size_t i = from; i < std::min(x.size(), from + length); ++i) m = std::max(m, std::fabs(x[i]));
    return m;
}

// Magnitude at one frequency (Goertzel) over a Hann window.
inline double magnitude(const std::vector<float> &x, int rate, std::size_t from, std::size_t length,
                        double hz) {
    const double w = 2 * std::numbers::pi * hz / rate;
    const double coeff = 2 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (std::size_t i = 0; i < length && from + i < x.size(); ++i) {
        const double hann = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / (length - 1));
        const double s = x[from + i] * hann + coeff * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    return std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - coeff * s1 * s2));
}

// The first eight harmonics of f0, scaled to unit length: the colour of a sound.
inline std::vector<double> harmonics(const std::vector<float> &x, int rate, std::size_t from,
                                     std::size_t length, double f0) {
    std::vector<double> h;
    double norm = 0;
    for (int k = 1; k <= 8; ++k) {
        h.push_back(magnitude(x, rate, from, length, f0 * k));
        norm += h.back() * h.back();
    }
    norm = std::sqrt(norm);
    for (double &v : h) v = norm > 0 ? v / norm : 0;
    return h;
}

inline double distance(const std::vector<double> &a, const std::vector<double> &b) {
    double sum = 0;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) sum += (a[i] - b[i]) * (a[i] - b[i]);
    return std::sqrt(sum);
}

// Where a known sound starts in x near `expected`: the shift within `radius` at which the sound's
// first samples (template, recorded alone from its very start) line up best with x. Other notes'
// tails do not move it the way they move a level threshold.
inline long long onsetOf(const std::vector<float> &x, const std::vector<float> &templ, long long expected,
                         long long radius) {
    long long best = -1;
    double bestScore = -1e300;
    for (long long at = std::max(0LL, expected - radius); at <= expected + radius; ++at) {
        if (at + static_cast<long long>(templ.size()) > static_cast<long long>(x.size())) break;
        double score = 0;
        for (std::size_t i = 0; i < templ.size(); ++i) score += double(templ[i]) * x[at + i];
        if (score > bestScore) {
            bestScore = score;
            best = at;
        }
    }
    return best;
}

}  // namespace audiocheck
