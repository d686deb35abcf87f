// Build step: the glyphs of a CJK font outside its ideographs, kana and hangul, as a small font of
// its own family.
//
//   font_subset IN.ttf OUT.ttf FAMILY
//
// The interface falls back to it for the few Latin, Greek and punctuation characters that its own
// font lacks (σ, Σ, the full-width colon …), so that an interface that shows no Chinese text never
// opens the large file. The glyphs, their hinting and the font's metrics are kept as they are, so a
// character draws exactly as it did from the whole font; only the names change (FAMILY, style
// Regular), because two fonts of one family and style would hide one another.
#include <hb-ot.h>
#include <hb-subset.h>
#include <hb.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Scripts whose characters stay in the whole font.
bool leftInWholeFont(hb_codepoint_t c) {
    return (c >= 0x1100 && c <= 0x11FF) ||    // Hangul Jamo
           (c >= 0x2E80 && c <= 0x2FFF) ||    // CJK and Kangxi radicals, ideographic description
           (c >= 0x3040 && c <= 0x33FF) ||    // kana, bopomofo, jamo, strokes, enclosed and squared CJK
           (c >= 0x3400 && c <= 0x4DBF) ||    // CJK extension A
           (c >= 0x4E00 && c <= 0x9FFF) ||    // CJK unified ideographs
           (c >= 0xA000 && c <= 0xA4CF) ||    // Yi
           (c >= 0xAC00 && c <= 0xD7FF) ||    // Hangul syllables
           (c >= 0xF900 && c <= 0xFAFF) ||    // CJK compatibility ideographs
           (c >= 0xFF65 && c <= 0xFFDC) ||    // half-width kana and hangul
           (c >= 0x1F200 && c <= 0x1F2FF) ||  // enclosed ideographic supplement
           c >= 0x20000;                      // the supplementary ideographic planes
}

std::string nameOf(hb_face_t* face, hb_ot_name_id_t id) {
    unsigned length = hb_ot_name_get_utf8(face, id, hb_language_from_string("en", -1), nullptr, nullptr);
    if (length == 0) return {};
    std::string text(length + 1, '\0');
    unsigned size = length + 1;
    hb_ot_name_get_utf8(face, id, hb_language_from_string("en", -1), &size, text.data());
    text.resize(size);
    return text;
}

void putU16(std::string& out, unsigned v) {
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
    out.push_back(static_cast<char>(v & 0xFF));
}

// UTF-16BE of UTF-8 text that is ASCII or Latin-1 (the names and notices of the fonts we bundle);
// any other character becomes '?'.
std::string utf16be(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        unsigned c = '?';
        size_t step = 1;
        if (b < 0x80) {
            c = b;
        } else if ((b & 0xE0) == 0xC0 && i + 1 < text.size()) {
            c = ((b & 0x1Fu) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu);
            step = 2;
        } else {
            while (i + step < text.size() && (static_cast<unsigned char>(text[i + step]) & 0xC0) == 0x80)
                ++step;
        }
        putU16(out, c);
        i += step;
    }
    return out;
}

// A 'name' table (format 0, Windows Unicode English records) with the given names.
std::string nameTable(const std::vector<std::pair<unsigned, std::string>>& names) {
    std::string header, strings;
    putU16(header, 0);
    putU16(header, static_cast<unsigned>(names.size()));
    putU16(header, static_cast<unsigned>(6 + 12 * names.size()));
    for (const auto& [id, text] : names) {
        const std::string encoded = utf16be(text);
        putU16(header, 3);       // Windows
        putU16(header, 1);       // Unicode BMP
        putU16(header, 0x0409);  // English (United States)
        putU16(header, id);
        putU16(header, static_cast<unsigned>(encoded.size()));
        putU16(header, static_cast<unsigned>(strings.size()));
        strings += encoded;
    }
    return header + strings;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: font_subset IN.ttf OUT.ttf FAMILY\n");
        return 2;
    }
    const std::string family = argv[3];
    hb_blob_t* blob = hb_blob_create_from_file_or_fail(argv[1]);
    if (!blob) {
        std::fprintf(stderr, "font_subset: cannot read %s\n", argv[1]);
        return 1;
    }
    hb_face_t* face = hb_face_create(blob, 0);
    hb_set_t* all = hb_set_create();
    hb_face_collect_unicodes(face, all);

    hb_subset_input_t* input = hb_subset_input_create_or_fail();
    if (!input) {
        std::fprintf(stderr, "font_subset: out of memory\n");
        return 1;
    }
    hb_set_t* keep = hb_subset_input_unicode_set(input);
    for (hb_codepoint_t c = HB_SET_VALUE_INVALID; hb_set_next(all, &c);)
        if (!leftInWholeFont(c)) hb_set_add(keep, c);
    if (hb_set_is_empty(keep)) {
        std::fprintf(stderr, "font_subset: %s has no characters to keep\n", argv[1]);
        return 1;
    }
    hb_face_t* subset = hb_subset_or_fail(face, input);
    if (!subset) {
        std::fprintf(stderr, "font_subset: subsetting %s failed\n", argv[1]);
        return 1;
    }

    // Every table of the subset as it is, but the names.
    std::string postscript;
    for (char c : family)
        if (c != ' ') postscript.push_back(c);
    postscript += "-Regular";
    const std::string names = nameTable({{0, nameOf(face, HB_OT_NAME_ID_COPYRIGHT)},
                                         {1, family},
                                         {2, "Regular"},
                                         {3, postscript},
                                         {4, family},
                                         {5, nameOf(face, HB_OT_NAME_ID_VERSION_STRING)},
                                         {6, postscript},
                                         {13, nameOf(face, HB_OT_NAME_ID_LICENSE)},
                                         {14, nameOf(face, HB_OT_NAME_ID_LICENSE_URL)}});
    // The subset as a font file first: a face still being built does not list its tables.
    hb_blob_t* subsetFile = hb_face_reference_blob(subset);
    hb_face_t* built = hb_face_create(subsetFile, 0);
    hb_face_t* builder = hb_face_builder_create();
    hb_tag_t tags[64];
    unsigned count = 64;
    hb_face_get_table_tags(built, 0, &count, tags);
    for (unsigned i = 0; i < count; ++i) {
        // The style attributes' table names entries of the old 'name' table.
        if (tags[i] == HB_TAG('n', 'a', 'm', 'e') || tags[i] == HB_TAG('S', 'T', 'A', 'T')) continue;
        hb_blob_t* table = hb_face_reference_table(built, tags[i]);
        hb_face_builder_add_table(builder, tags[i], table);
        hb_blob_destroy(table);
    }
    hb_blob_t* nameBlob = hb_blob_create(names.data(), static_cast<unsigned>(names.size()),
                                         HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    hb_face_builder_add_table(builder, HB_TAG('n', 'a', 'm', 'e'), nameBlob);
    hb_blob_destroy(nameBlob);
    hb_blob_t* out = hb_face_reference_blob(builder);

    unsigned length = 0;
    const char* data = hb_blob_get_data(out, &length);
    std::FILE* file = std::fopen(argv[2], "wb");
    const bool written = file && length > 0 && std::fwrite(data, 1, length, file) == length;
    const bool closed = file && std::fclose(file) == 0;
    if (!written || !closed) {
        std::fprintf(stderr, "font_subset: cannot write %s\n", argv[2]);
        std::remove(argv[2]);
        return 1;
    }
    hb_blob_destroy(out);
    hb_face_destroy(builder);
    hb_face_destroy(built);
    hb_blob_destroy(subsetFile);
    hb_face_destroy(subset);
    hb_subset_input_destroy(input);
    hb_set_destroy(all);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
    return 0;
}
