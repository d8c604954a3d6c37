/*
 * Writes a frame sequence as one file per frame. Each encoder made by NewEncoder writes its frame
 * straight to the path FramePath gives, so Commit has nothing left to do, and Discard deletes a
 * file written ahead of a stop. FrameFiles lists the folder's files that the sequence document
 * would take in, ordered by frame number. RemoveStaleFrames deletes those that the first count
 * frames of this output do not rewrite.
 */
#include "KivIc/Conversion/SequenceOutput.h"

#include <algorithm>
#include <cstdio>

#include "KivIc/Conversion/FrameFiles.h"
#include "KivIc/Documents/SequenceFiles.h"
#include "KivIc/Playback/SourcePath.h"
#include "platform/win32/files.h"
#include "vomLib/Image/TiffFile.h"

namespace {

// Keeps a reference to the output, so it must not outlive it; each encoder has its own TiffFile,
// passed to every TIFF write it makes.
class SequenceEncoder : public IFrameEncoder {
public:
    SequenceEncoder(const CSequenceOutput& output, SequenceKind kind, DWORD quality)
        : m_output(output), m_kind(kind), m_quality(quality) {}

    // The EncodedFrame is left untouched because the frame goes to its file here. A kind outside
    // the three cases returns false with error untouched.
    bool Encode(long index, const BYTE* frame, std::size_t bytes, EncodedFrame*,
                std::string* error) override {
        const std::string path = m_output.FramePath(index);
        switch (m_kind) {
        case SequenceKind::Bmp:
            return WriteBmpFrame(path, frame, bytes, error);
        case SequenceKind::Jpeg:
            return WriteJpegFrame(path, frame, bytes, m_quality, error);
        case SequenceKind::Tiff:
            return WriteTiffFrame(path, frame, bytes, m_tiff, error);
        }
        return false;
    }

private:
    const CSequenceOutput& m_output;
    SequenceKind m_kind;
    DWORD m_quality;
    TiffFile m_tiff;
};

// An empty string is not all digits, so a name with nothing between base and extension is
// rejected.
bool AllDigits(const std::string& s) {
    for (const char c : s) {
        if (c < '0' || c > '9')
            return false;
    }
    return !s.empty();
}

} // namespace

CSequenceOutput::CSequenceOutput(SequenceKind kind, std::string folder, std::string base, std::string ext,
                                 DWORD quality)
    : m_kind(kind), m_folder(std::move(folder)), m_base(std::move(base)), m_ext(std::move(ext)),
      m_quality(quality) {}

std::string CSequenceOutput::FrameFileName(const std::string& base, long index, const std::string& ext) {
    char number[32];
    // At least eight digits, zero-padded: index 12 gives "00000012", while index 123456789 keeps
    // all nine.
    std::snprintf(number, sizeof number, "%08ld", index);
    return base + number + ext;
}

std::unique_ptr<IFrameEncoder> CSequenceOutput::NewEncoder(std::string*) {
    return std::make_unique<SequenceEncoder>(*this, m_kind, m_quality);
}

bool CSequenceOutput::Commit(long, EncodedFrame&, std::string*) {
    return true; // the worker wrote the file
}

void CSequenceOutput::Discard(long index) {
    DeleteFileA(FramePath(index).c_str());
}

std::string CSequenceOutput::OpenedBase(const std::string& base) {
    // The name of frame 0 without extension, "shot00000000" for base "shot", goes through the same
    // SequenceBaseName the document uses, so both split a frame name alike.
    return SequenceBaseName(FrameFileName(base, 0, "").c_str()).GetString();
}

std::vector<std::string> CSequenceOutput::FrameFiles(const std::string& folder, const std::string& base,
                                                     const std::string& ext) {
    const CString opened = OpenedBase(base).c_str();
    std::vector<std::pair<LONG, std::string>> files;
    // Every name of the folder is checked here: the base name may hold the pattern's own characters.
    const std::string pattern = folder + "*";
    WIN32_FIND_DATAA found{};
    HANDLE find = FindFirstFileA(pattern.c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return {};
    do {
        LONG number = 0;
        if (IsSequenceEntry(found.dwFileAttributes) &&
            SequenceFrameNumber(found.cFileName, opened, ext.c_str(), &number))
            files.emplace_back(number, found.cFileName);
    } while (FindNextFileA(find, &found));
    FindClose(find);
    std::sort(files.begin(), files.end());
    std::vector<std::string> names;
    for (auto& file : files)
        names.push_back(std::move(file.second));
    return names;
}

int CSequenceOutput::RemoveStaleFrames(long count) const {
    int removed = 0;
    for (const std::string& name : FrameFiles(m_folder, m_base, m_ext)) {
        if (!IsFrameWritten(name, count))
            removed += DeleteFileA((m_folder + name).c_str()) ? 1 : 0;
    }
    return removed;
}

bool CSequenceOutput::IsFrameWritten(const std::string& name, long count) const {
    const std::size_t affixes = m_base.size() + m_ext.size();
    // The digits must number 1 to 18, and 18 decimal digits always fit in long long, so stoll
    // below cannot overflow.
    if (name.size() <= affixes || name.size() > affixes + 18)
        return false;
    const std::string digits = name.substr(m_base.size(), name.size() - affixes);
    if (!AllDigits(digits))
        return false;
    const long index = static_cast<long>(std::stoll(digits));
    // The name must print back exactly. With base "shot" and ext ".bmp", "shot00000012.bmp" is
    // frame 12 and is kept when count exceeds 12. "shot12.bmp" also parses to 12 but formats
    // differently, so it is removed.
    return index < count && FrameFileName(m_base, index, m_ext) == name;
}
