// The block routines, written once over the vector layer: `V` names one of its instruction sets
// where this is included (block_instructions.h), once for each. Included in a namespace of its
// own each time, compiled for that instruction set, and so without includes of its own.

// A block as the vectors of the instruction set.
struct TParts {
    static constexpr std::size_t kCount = kBlock / V::kWidth;
    V::TBytes Part[kCount];
};

class TBlocks {
public:
    static TLineMasks LineMasks(const char* in) {
        const auto toTopBit = V::Splat(kToTopBit);
        const auto cr = V::Splat('\r');
        const auto lf = V::Splat('\n');
        TParts plain;
        TParts crLf;
        for (std::size_t part = 0; part < TParts::kCount; ++part) {
            const char* const at = in + V::kWidth * part;
            const auto bytes = V::Load(at);
            plain.Part[part] = V::AddSaturating(bytes, toTopBit);
            crLf.Part[part] = V::And(V::Equal(bytes, cr), V::Equal(V::Load(at + 1), lf));
        }
        return {~V::TopBits(plain.Part), V::TopBits(crLf.Part)};
    }

    static void Copy(char* out, const char* in) {
        for (std::size_t part = 0; part < kBlock / V::kWidth; ++part) {
            V::Store(out + V::kWidth * part, V::Load(in + V::kWidth * part));
        }
    }

    // The codes and line ends of a block, for a closer look at it; Marker and High stay empty
    // (the first look has them).
    static TSummaryMasks SummaryMasks(const char* in) {
        const auto toTopBit = V::Splat(kToTopBit);
        TParts plain;
        TParts lf;
        TParts cr;
        TParts tab;
        for (std::size_t part = 0; part < TParts::kCount; ++part) {
            const auto bytes = V::Load(in + V::kWidth * part);
            plain.Part[part] = V::AddSaturating(bytes, toTopBit);
            lf.Part[part] = V::Equal(bytes, V::Splat('\n'));
            cr.Part[part] = V::Equal(bytes, V::Splat('\r'));
            tab.Part[part] = V::Equal(bytes, V::Splat('\t'));
        }
        TSummaryMasks masks;
        masks.Control = ~V::TopBits(plain.Part);
        masks.Lf = V::TopBits(lf.Part);
        masks.Cr = V::TopBits(cr.Part);
        masks.Tab = V::TopBits(tab.Part);
        return masks;
    }

    // The first look the input summary takes at each block of a chunk, one after another:
    // counts the block's LFs, CRs and lone CRs, and its tabs and other codes (kCodes), in vector
    // lanes, and tells which of its bytes want a closer look. Reads the byte after the block.
    template <bool kMarkers, bool kHigh, bool kCodes> class TFirstLook {
    public:
        // A lane holds up to 255 and meets a byte of each of a block's vectors.
        static constexpr int kBlocksPerTally = static_cast<int>(255 / (kBlock / V::kWidth));

        explicit TFirstLook(const TMarkerStarts& markers)
            : markers_(markers), lfs_(V::Zero()), crs_(lfs_), loneCrs_(lfs_), tabs_(lfs_),
              others_(lfs_), othersLooked_(lfs_), tabsLooked_(lfs_), loneCrsLooked_(lfs_) {}

        // Which codes want a closer look from now on: those other than tabs and line ends,
        // tabs, lone CRs. Markers and bytes from 127 up always do, where asked for.
        void LookAt(bool others, bool tabs, bool loneCrs) {
            othersLooked_ = V::Splat(others ? -1 : 0);
            tabsLooked_ = V::Splat(tabs ? -1 : 0);
            loneCrsLooked_ = V::Splat(loneCrs ? -1 : 0);
        }

        // The bytes of the block at `in` that want a closer look.
        TCloserLook Look(const char* in) {
            TParts codes;
            TParts markers;
            TParts high;
            for (std::size_t part = 0; part < TParts::kCount; ++part) {
                const char* const at = in + V::kWidth * part;
                const auto bytes = V::Load(at);
                const auto next = V::Load(at + 1);
                const auto lf = V::Equal(bytes, V::Splat('\n'));
                lfs_ = V::Subtract(lfs_, lf);
                if constexpr (kCodes) {
                    const auto cr = V::Equal(bytes, V::Splat('\r'));
                    const auto loneCr = V::AndNot(cr, V::Equal(next, V::Splat('\n')));
                    crs_ = V::Subtract(crs_, cr);
                    loneCrs_ = V::Subtract(loneCrs_, loneCr);
                    // Compared as signed, the bytes from 128 up are below 0.
                    const auto code = V::AndNot(
                        V::And(V::Less(bytes, V::Splat(32)), V::Less(V::Splat(-1), bytes)),
                        V::Or(lf, cr));
                    const auto tab = V::Equal(bytes, V::Splat('\t'));
                    const auto other = V::AndNot(code, tab);
                    tabs_ = V::Subtract(tabs_, tab);
                    others_ = V::Subtract(others_, other);
                    codes.Part[part] =
                        V::Or(V::Or(V::And(other, othersLooked_), V::And(tab, tabsLooked_)),
                              V::And(loneCr, loneCrsLooked_));
                }
                if constexpr (kMarkers) {
                    markers.Part[part] = MarkerStarts(bytes, next, markers_);
                }
                if constexpr (kHigh) {
                    high.Part[part] = V::Or(bytes, V::Equal(bytes, V::Splat(127)));
                }
            }
            TCloserLook look;
            if constexpr (kCodes) {
                look.Codes = V::TopBits(codes.Part);
            }
            if constexpr (kMarkers) {
                look.Markers = V::TopBits(markers.Part);
            }
            if constexpr (kHigh) {
                look.High = V::TopBits(high.Part);
            }
            return look;
        }

        // Adds the lanes to `counts` and empties them.
        void AddTo(TLineCounts& counts) {
            counts.Lf += V::Sum(lfs_);
            if constexpr (kCodes) {
                counts.Cr += V::Sum(crs_);
                counts.LoneCr += V::Sum(loneCrs_);
                counts.Tab += V::Sum(tabs_);
                counts.Others += V::Sum(others_);
            }
            lfs_ = crs_ = loneCrs_ = tabs_ = others_ = V::Zero();
        }

    private:
        TMarkerStarts markers_;
        V::TBytes lfs_;
        V::TBytes crs_;
        V::TBytes loneCrs_;
        V::TBytes tabs_;
        V::TBytes others_;
        V::TBytes othersLooked_;
        V::TBytes tabsLooked_;
        V::TBytes loneCrsLooked_;
    };

    static TUtf8Masks Utf8Masks(const char* in) {
        TParts high;
        TParts starts;
        TParts longer;
        TParts longest;
        TParts watched;
        for (std::size_t part = 0; part < TParts::kCount; ++part) {
            const char* const at = in + V::kWidth * part;
            const auto bytes = V::Load(at);
            const auto second = V::Load(at + 1);
            const auto once = Continues(second);
            const auto twice = V::And(once, Continues(V::Load(at + 2)));
            const auto thrice = V::And(twice, Continues(V::Load(at + 3)));
            // After E0, ED, F0 and F4 the second byte's range is narrower: no overlong forms,
            // surrogates or code points past U+10FFFF.
            const auto below90 = V::Less(second, Byte(0x90));
            const auto belowA0 = V::Less(second, Byte(0xA0));
            const auto narrower = V::Or(V::Or(V::And(Equals(bytes, 0xE0), belowA0),
                                              V::AndNot(Equals(bytes, 0xED), belowA0)),
                                        V::Or(V::And(Equals(bytes, 0xF0), below90),
                                              V::AndNot(Equals(bytes, 0xF4), below90)));
            const auto two = V::And(Within(bytes, 0xC2, 0xDF), once);
            const auto three = V::AndNot(V::And(Within(bytes, 0xE0, 0xEF), twice), narrower);
            const auto four = V::AndNot(V::And(Within(bytes, 0xF0, 0xF4), thrice), narrower);
            high.Part[part] = bytes;
            longer.Part[part] = V::Or(three, four);
            longest.Part[part] = four;
            starts.Part[part] = V::Or(two, longer.Part[part]);
            watched.Part[part] =
                V::And(starts.Part[part],
                       V::Or(V::Or(Equals(bytes, 0xC2), Equals(bytes, 0xE2)), Equals(bytes, 0xEF)));
        }
        return {V::TopBits(high.Part), V::TopBits(starts.Part), V::TopBits(longer.Part),
                V::TopBits(longest.Part), V::TopBits(watched.Part)};
    }

    static unsigned Count(std::uint64_t bits) { return V::Count(bits); }

private:
    using TBytes = V::TBytes;

    static TBytes Byte(int value) { return V::Splat(static_cast<char>(value)); }
    // Where either marker may begin, from its first two bytes (`next` is `bytes` a byte on).
    static TBytes MarkerStarts(TBytes bytes, TBytes next, const TMarkerStarts& markers) {
        const auto starts = [&](std::size_t i) {
            return V::And(V::Equal(bytes, V::Splat(markers.First[i])),
                          V::Or(V::Equal(next, V::Splat(markers.Second[i])),
                                V::Splat(markers.AnySecond[i] ? -1 : 0)));
        };
        return V::Or(starts(0), starts(1));
    }
    static TBytes Equals(TBytes bytes, int value) { return V::Equal(bytes, Byte(value)); }
    // Compared as signed, the bytes from 0x80 up are the smallest.
    static TBytes Within(TBytes bytes, int low, int high) {
        return V::And(V::Less(Byte(low - 1), bytes), V::Less(bytes, Byte(high + 1)));
    }
    // A continuation byte, 0x80 to 0xBF.
    static TBytes Continues(TBytes bytes) { return V::Less(bytes, Byte(0xC0)); }
};
