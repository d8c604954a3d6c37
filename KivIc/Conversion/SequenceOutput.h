// The target of a sequence conversion: one file per frame, named base name + the frame's index printed
// with "%08d" + the target's extension, in the target's folder, each written by the worker that made
// the frame (BMP, JPEG or TIFF). Committing in order only counts; a frame written ahead of a stop is
// removed again.
#pragma once

#include <string>
#include <vector>

#include "KivIc/Conversion/FrameJob.h"

enum class SequenceKind { Bmp, Jpeg, Tiff };

class CSequenceOutput : public IFrameOutput {
public:
    // folder ends with its separator (or is empty for the current folder); ext keeps its dot and case.
    CSequenceOutput(SequenceKind kind, std::string folder, std::string base, std::string ext, DWORD quality);

    // base + "%08d" + ext.
    static std::string FrameFileName(const std::string& base, long index, const std::string& ext);
    std::string FramePath(long index) const { return m_folder + FrameFileName(m_base, index, m_ext); }

    std::unique_ptr<IFrameEncoder> NewEncoder(std::string* error) override;
    bool Commit(long index, EncodedFrame& frame, std::string* error) override;
    void Discard(long index) override;

    // The base name the sequence document reads from the frame files of base: base itself, unless base
    // ends in a digit (which joins the frame number) or in "+" or "-" (which becomes its sign).
    static std::string OpenedBase(const std::string& base);
    // The names of the files of folder that the sequence document, opened from the frame files of base
    // and ext, takes in (IsSequenceEntry, SequenceFrameNumber), by their number, then name. A conversion
    // replaces those it writes and removes the others.
    static std::vector<std::string> FrameFiles(const std::string& folder, const std::string& base,
                                               const std::string& ext);
    // Removes the files of FrameFiles other than the first count frames written: those of an earlier,
    // longer sequence and any other that the new one would take in. Returns how many were removed.
    int RemoveStaleFrames(long count) const;

private:
    // Whether name is the file of one of the first count frames that this output writes.
    bool IsFrameWritten(const std::string& name, long count) const;

    SequenceKind m_kind;
    std::string m_folder;
    std::string m_base;
    std::string m_ext;
    DWORD m_quality;
};
