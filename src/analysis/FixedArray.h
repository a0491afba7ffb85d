#pragma once
// Fixed-size arrays indexed from 1, so that Ratings[c][s] in the code reads as it does in the text.
// Index checks are compiled in for debug builds (KORVA_CHECK_INDEX) and cost nothing in release.

#include <array>
#include <cassert>
#include <cstddef>

namespace korva {

#ifdef KORVA_CHECK_INDEX
#define KORVA_INDEX_CHECK(i, n) assert((i) >= 1 && static_cast<std::size_t>(i) <= (n))
#else
#define KORVA_INDEX_CHECK(i, n) ((void)0)
#endif

template <typename T, std::size_t N> class Array1 {
public:
    constexpr T& operator[](int i) {
        KORVA_INDEX_CHECK(i, N);
        return data_[static_cast<std::size_t>(i - 1)];
    }
    constexpr const T& operator[](int i) const {
        KORVA_INDEX_CHECK(i, N);
        return data_[static_cast<std::size_t>(i - 1)];
    }
    static constexpr std::size_t size() { return N; }
    constexpr void fill(const T& value) { data_.fill(value); }
    constexpr T* begin() { return data_.data(); }
    constexpr T* end() { return data_.data() + N; }
    constexpr const T* begin() const { return data_.data(); }
    constexpr const T* end() const { return data_.data() + N; }
    friend constexpr bool operator==(const Array1&, const Array1&) = default;

private:
    std::array<T, N> data_{};
};

// Row-major: element [i][j] lies at (i - 1) * C + (j - 1).
template <typename T, std::size_t R, std::size_t C> using Matrix1 = Array1<Array1<T, C>, R>;

} // namespace korva
