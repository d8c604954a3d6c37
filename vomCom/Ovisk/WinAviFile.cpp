/*
 * Wraps the Video for Windows AVIFile library for reading one file, with construction and
 * destruction pairing AVIFileInit and AVIFileExit. Open resets the object, opens the file
 * read-only and calls ScanStreams, which keeps each stream whose information can be read and lists
 * the video ones apart. SetupStream reads a video stream's format and opens a frame getter, and
 * ReadFrame reuses that getter for as long as the same stream is asked for. Every failure leaves
 * its reason in m_error rather than throwing.
 */
#include "vomCom/Ovisk/WinAviFile.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

WinAviFile::WinAviFile() {
    AVIFileInit();
}

WinAviFile::~WinAviFile() {
    // Reset comes before AVIFileExit so that the streams and the file are released while the
    // library is still initialised.
    Reset();
    AVIFileExit();
}

void WinAviFile::Reset() {
    AVIStreamGetFrameClose(m_getter);
    m_getter = nullptr;
    m_getterStream = -1;
    m_format.clear();
    // m_video holds the same pointers as m_all, so releasing m_all also covers the video streams;
    // m_video is cleared afterwards so none of them is used again.
    for (PAVISTREAM s : m_all)
        AVIStreamRelease(s);
    m_all.clear();
    m_video.clear();
    m_videoInfo.clear();
    AVIFileRelease(m_file);
    m_file = nullptr;
    m_scale = m_rate = m_width = m_height = 0;
    m_frameWidth = m_frameHeight = 0;
    m_cutShort = false;
    m_error = AVIERR_OK;
}

BOOL WinAviFile::Open(const char* path) {
    // Resetting first lets one object open several files in turn without keeping the earlier one's
    // streams.
    Reset();
    PAVIFILE file = nullptr;
    const HRESULT hr = AVIFileOpenA(&file, path, OF_READ, &CLSID_AVIFile);
    if (FAILED(hr)) {
        m_error = hr;
        return FALSE;
    }
    m_file = file;
    return ScanStreams();
}

BOOL WinAviFile::ScanStreams() {
    AVIFILEINFOA info{};
    HRESULT hr = AVIFileInfoA(m_file, &info, sizeof info);
    // A file that opens but holds no streams fails with AVIERR_NODATA.
    if (FAILED(hr) || info.dwStreams == 0) {
        m_error = FAILED(hr) ? hr : AVIERR_NODATA;
        return FALSE;
    }
    m_scale = info.dwScale;
    m_rate = info.dwRate;
    m_width = info.dwWidth;
    m_height = info.dwHeight;
    m_cutShort = (info.dwFlags & AVIFILEINFO_CUTSHORT) != 0;
    for (DWORD i = 0; i < info.dwStreams; ++i) {
        PAVISTREAM stream = nullptr;
        // A type of 0 asks for the i-th stream of any type. If this fails, the streams already
        // kept stay in m_all until the next Reset.
        hr = AVIFileGetStream(m_file, &stream, 0, static_cast<LONG>(i));
        if (FAILED(hr)) {
            m_error = hr;
            return FALSE;
        }
        AVISTREAMINFOA si{};
        // A stream whose information cannot be read is released and skipped. Video indexes
        // therefore count only the kept video streams, and m_video and m_videoInfo stay parallel.
        if (FAILED(AVIStreamInfoA(stream, &si, sizeof si))) {
            AVIStreamRelease(stream);
            continue;
        }
        m_all.push_back(stream);
        if (si.fccType == streamtypeVIDEO) {
            m_videoInfo.push_back(si);
            m_video.push_back(stream);
        }
    }
    return TRUE;
}

bool WinAviFile::ValidVideo(int index) {
    if (!m_file) {
        m_error = kErrNoFile;
        return false;
    }
    if (index < 0 || index >= VideoCount()) {
        m_error = kErrBadStream;
        return false;
    }
    return true;
}

BOOL WinAviFile::SetupStream(int index) {
    if (!ValidVideo(index))
        return FALSE;
    PAVISTREAM stream = m_video[static_cast<std::size_t>(index)];
    LONG size = 0;
    // The first read passes a null buffer and only asks for the size. A format shorter than a
    // BITMAPINFOHEADER is rejected with AVIERR_BADFORMAT.
    HRESULT hr = AVIStreamReadFormat(stream, AVIStreamStart(stream), nullptr, &size);
    if (FAILED(hr) || size < static_cast<LONG>(sizeof(BITMAPINFOHEADER))) {
        m_error = FAILED(hr) ? hr : AVIERR_BADFORMAT;
        return FALSE;
    }
    std::vector<BYTE> format(static_cast<std::size_t>(size));
    hr = AVIStreamReadFormat(stream, AVIStreamStart(stream), format.data(), &size);
    if (FAILED(hr)) {
        m_error = hr;
        return FALSE;
    }
    BITMAPINFOHEADER header;
    std::memcpy(&header, format.data(), sizeof header);
    // A getter belongs to one stream: selecting another scene replaces it.
    if (m_getter && m_getterStream != index) {
        AVIStreamGetFrameClose(m_getter);
        m_getter = nullptr;
    }
    if (!m_getter) {
        // A null wanted format lets the library choose its default decompressed format.
        m_getter = AVIStreamGetFrameOpen(stream, nullptr);
        if (!m_getter) {
            m_error = kErrNoFile;
            return FALSE;
        }
        m_getterStream = index;
    }
    // The stored format and frame size change only after the getter is ready, so a failed setup
    // leaves the previous stream's values in place.
    m_format = std::move(format);
    m_frameWidth = header.biWidth;
    // A negative height marks top-down rows; for example, -480 is stored as 480.
    m_frameHeight = std::abs(header.biHeight);
    return TRUE;
}

BOOL WinAviFile::GetRange(int index, LONG* start, LONG* end) {
    if (!ValidVideo(index))
        return FALSE;
    return StreamRange(m_video[static_cast<std::size_t>(index)], start, end) ? TRUE : FALSE;
}

bool WinAviFile::StreamRange(PAVISTREAM stream, LONG* start, LONG* end) {
    const LONG first = AVIStreamStart(stream);
    const LONG length = AVIStreamLength(stream);
    if (first < 0 || length < 0) {
        m_error = AVIERR_BADHANDLE;
        return false;
    }
    // Frame numbers are 32-bit values, the end of the range too.
    const std::int64_t after = std::int64_t{first} + length;
    if (after > INT32_MAX) {
        m_error = AVIERR_BADFORMAT;
        return false;
    }
    *start = first;
    *end = static_cast<LONG>(after);
    return true;
}

LPBITMAPINFOHEADER WinAviFile::ReadFrame(int index, LONG frame, DWORD* imageSize) {
    if (!ValidVideo(index))
        return nullptr;
    // Setup runs only when the getter belongs to another stream, or to none, so reading frames of
    // one scene reopens nothing.
    if (m_getterStream != index && !SetupStream(index))
        return nullptr;
    // The returned memory belongs to the getter and is overwritten by its next read.
    auto* header = static_cast<LPBITMAPINFOHEADER>(AVIStreamGetFrame(m_getter, frame));
    if (!header) {
        m_error = kErrNoFile;
        return nullptr;
    }
    if (imageSize)
        *imageSize = header->biSizeImage;
    return header;
}

BOOL WinAviFile::ReadExtraData(int index, DWORD ckid, void* buffer, LONG* length) {
    if (!ValidVideo(index))
        return FALSE;
    const HRESULT hr = AVIStreamReadData(m_video[static_cast<std::size_t>(index)], ckid, buffer, length);
    if (FAILED(hr)) {
        m_error = hr;
        return FALSE;
    }
    return TRUE;
}
