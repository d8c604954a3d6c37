/*
 * Exposes a movie file to COM clients. OpenFile opens the file through a WinAvi reader and sets up
 * stream 0, a DrawDib handle and the rounded frame rate; the other methods then read the current
 * stream's range, frames and extra data from that reader. Calls share the open reader, the current
 * stream and frame, the draw rectangle and the device context, so Open comes first, Jump needs
 * SetHandle, and Draw uses the frame from Jump and the rectangle from SetDrawRect. Frames come by
 * two paths: a self-decoding reader fills a 24-bit buffer that DecodedHeader describes, and
 * otherwise ReadFrame yields a header, an optional colour table and the pixels. Public methods run
 * their bodies through Run, and Close runs through Guard.
 */
#include "vomCom/Ovisk/AVIFilter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/win32/system.h"
#include "vomCom/Ovisk/OviskIds.h"
#include "vomCom/Ovisk/OviskStrings.h"

namespace {
// Returns the part after the last '/', or the whole path when there is none, so "src/a/b.cpp"
// gives "b.cpp"; backslashes are not treated as separators.
const char* BaseName(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

void Trace(const char* file, int line, const char* text) {
    char buffer[512];
    // Forms "name(line):text", cut by snprintf to at most 511 characters, then sends it to the
    // debugger output.
    std::snprintf(buffer, sizeof buffer, "%s(%d):%s", BaseName(file), line, text);
    OutputDebugStringA(buffer);
}

// Bytes between the header and the pixels of a frame from the frame getter: the colour table of a
// picture of up to 8 bits (the count of colours used, else 2 to the bit count, at most 256 entries).
// Deeper pictures come without one.
std::size_t TableBytes(const BITMAPINFOHEADER& h) {
    if (h.biBitCount > 8)
        return 0;
    // For example, biClrUsed 0 at 8 bits gives 256 entries (1024 bytes), 4 bits gives 16 entries
    // (64 bytes), and biClrUsed 300 is held at 256.
    const DWORD colours = h.biClrUsed != 0 ? std::min<DWORD>(h.biClrUsed, 256) : 1u << h.biBitCount;
    return 4u * static_cast<std::size_t>(colours);
}
} // namespace

// A function-local static, built on the first call and shared by every CAVIFilter.
ComModuleState& OviskModule() {
    static ComModuleState state;
    return state;
}

CAVIFilter::CAVIFilter() : DualObject(kOviskLibrary, kAviFilterProgId, &OviskModule()) {
    // With nothrow new, a failed allocation leaves m_reader null and is only traced, not thrown.
    m_reader.reset(new (std::nothrow) WinAvi);
    if (!m_reader)
        Trace(__FILE__, __LINE__, OviskString(IDS_NO_MEMORY));
}

CAVIFilter::~CAVIFilter() {
    // The DrawDib handle is closed before the reader is dropped.
    DrawDibClose(m_drawDib);
    m_drawDib = nullptr;
    m_reader.reset();
}

HRESULT CAVIFilter::Report(int id, const char* file, int line) {
    // The message is kept in m_message so the same text is traced and handed to Error, whose
    // result is returned.
    m_message = OviskString(id);
    Trace(file, line, m_message.c_str());
    return Error(m_message);
}

HRESULT CAVIFilter::NotOpened(const char* file, int line) {
    // Returns E_FAIL whatever Report returns.
    Report(IDS_NOT_OPENED, file, line);
    return E_FAIL;
}

// Only a null handle is refused; the DC is stored for Draw and is required by Jump.
HRESULT CAVIFilter::SetHandle(HDC lhDC) {
    return Run([&] {
        if (!lhDC)
            return OVISK_REPORT(IDS_INVALID_HANDLE);
        m_dc = lhDC;
        return S_OK;
    });
}

HRESULT CAVIFilter::Open(BSTR bstrFname) {
    // The BSTR name is turned into UTF-8 before OpenFile.
    return Run([&] { return OpenFile(Utf8FromBstr(bstrFname)); });
}

HRESULT CAVIFilter::GetFrameCount(LONG* lpFrameCount) {
    if (!lpFrameCount)
        return E_POINTER;
    return Run([&] {
        if (!Opened())
            return OVISK_NOT_OPENED();
        LONG begin = 0;
        LONG end = 0;
        // The count is end - begin of the current stream's range.
        if (!m_reader->GetRange(m_stream, &begin, &end))
            return OVISK_REPORT(IDS_INVALID_STREAM);
        *lpFrameCount = end - begin;
        return S_OK;
    });
}

// There is no open check here; the values come from the last OpenFile that got past SetupStream.
HRESULT CAVIFilter::GetImageSize(LONG* lpWidth, LONG* lpHeight) {
    if (!lpWidth || !lpHeight)
        return E_POINTER;
    return Run([&] {
        *lpWidth = m_width;
        *lpHeight = m_height;
        return S_OK;
    });
}

HRESULT CAVIFilter::Draw() {
    return Run([&] {
        if (!Opened())
            return OVISK_NOT_OPENED();
        // Draws m_frame, set by Jump, into the x, y, width and height stored by SetDrawRect.
        return DrawFrame(m_dc, m_rect[0], m_rect[1], m_rect[2], m_rect[3], m_frame);
    });
}

HRESULT CAVIFilter::SetDrawRect(LONG lX, LONG lY, LONG lWidth, LONG lHeight) {
    return Run([&] {
        if (!Opened())
            return OVISK_NOT_OPENED();
        m_rect[0] = lX;
        m_rect[1] = lY;
        m_rect[2] = lWidth;
        m_rect[3] = lHeight;
        return S_OK;
    });
}

HRESULT CAVIFilter::GetFrameRate(LONG* lpFrameRate) {
    if (!lpFrameRate)
        return E_POINTER;
    return Run([&] {
        *lpFrameRate = m_frameRate;
        return S_OK;
    });
}

HRESULT CAVIFilter::OpenFile(const std::string& name) {
    // Cleared first, so a failed open leaves no name behind.
    m_fileName.clear();
    if (!m_reader->Open(name.c_str())) {
        const HRESULT error = m_reader->LastError();
        m_reader->Reset();
        // The reader is reset before the error is mapped, so no half-open file stays; any code not
        // listed, AVIERR_BADFORMAT among them, becomes IDS_BAD_FORMAT.
        switch (error) {
        case REGDB_E_CLASSNOTREG:
            return OVISK_REPORT(IDS_NO_HANDLER);
        case AVIERR_MEMORY:
            return OVISK_REPORT(IDS_OPEN_MEMORY);
        case AVIERR_FILEREAD:
            return OVISK_REPORT(IDS_DISK_READ);
        case AVIERR_FILEOPEN:
            return OVISK_REPORT(IDS_DISK_OPEN);
        default:
            // AVIERR_BADFORMAT and anything else the file could not be read for.
            return OVISK_REPORT(IDS_BAD_FORMAT);
        }
    }
    // The stream count is taken first, and stream 0 is the one set up on every open.
    m_streamCount = m_reader->VideoCount();
    m_stream = 0;
    m_frame = 0;
    // A stream that cannot be set up is shown in a message box and reported, and the count goes
    // back to 0.
    if (!m_reader->SetupStream(0)) {
        MessageBoxA(nullptr, OviskString(IDS_DECODE_STREAM), OviskString(IDS_PROJNAME), MB_OK | MB_ICONERROR);
        m_reader->Reset();
        m_streamCount = 0;
        return OVISK_REPORT(IDS_DECODE_STREAM);
    }
    m_width = static_cast<LONG>(m_reader->Width());
    m_height = static_cast<LONG>(m_reader->Height());
    // An earlier handle is closed before a new one opens, so reopening keeps only one.
    DrawDibClose(m_drawDib);
    m_drawDib = DrawDibOpen();
    if (!m_drawDib) {
        m_reader->Reset();
        return OVISK_REPORT(IDS_DIB_OPEN);
    }
    // A file without a time base has no rate; a rate beyond the value range is held at its top.
    const DWORD scale = m_reader->Scale();
    // Adding 0.5 rounds to nearest: Rate 30000 over Scale 1001 gives 29.97 + 0.5 = 30.47, which
    // becomes 30.
    const double rate = scale == 0 ? 0.0 : static_cast<double>(m_reader->Rate()) / scale + 0.5;
    m_frameRate = rate >= 2147483647.0 ? 2147483647 : static_cast<LONG>(rate);
    m_fileName = name;
    // snprintf cuts names too long for this buffer.
    char text[1100];
    std::snprintf(text, sizeof text, "File Open : %s", name.c_str());
    OutputDebugStringA(text);
    // The warning comes only after everything else is set up, and the open still succeeds.
    if (m_reader->CutShort())
        TellCutShort(name);
    return S_OK;
}

void CAVIFilter::TellCutShort(const std::string& name) {
    LONG begin = 0;
    LONG end = 0;
    m_reader->GetRange(m_stream, &begin, &end);
    const char* format = OviskString(IDS_CUT_SHORT);
    const long frames = static_cast<long>(end) - begin;
    // The first snprintf measures the text and the second fills a buffer of that length plus one.
    // A negative length leaves a one-byte buffer holding an empty string.
    const int length = std::snprintf(nullptr, 0, format, name.c_str(), frames);
    std::vector<char> text(static_cast<std::size_t>(std::max(length, 0)) + 1);
    std::snprintf(text.data(), text.size(), format, name.c_str(), frames);
    Trace(__FILE__, __LINE__, text.data());
    MessageBoxA(nullptr, text.data(), OviskString(IDS_PROJNAME), MB_OK | MB_ICONWARNING);
}

HRESULT CAVIFilter::Close() {
    // Runs through Guard rather than Run and works with nothing open; only a missing reader fails.
    return Guard([&] {
        if (!m_reader) {
            OVISK_REPORT(IDS_NO_READER);
            return E_FAIL;
        }
        DrawDibClose(m_drawDib);
        m_drawDib = nullptr;
        m_reader->Reset();
        m_fileName.clear();
        m_streamCount = 0;
        m_stream = 0;
        m_frame = 0;
        m_scratch = {};
        return S_OK;
    });
}

bool CAVIFilter::FrameInRange(LONG frame) {
    LONG begin = 0;
    LONG end = 0;
    // The end is inclusive: with begin 0 and end 12, frames 0 through 12 pass.
    return m_reader->GetRange(m_stream, &begin, &end) && frame >= begin && frame <= end;
}

HRESULT CAVIFilter::Jump(LONG lFrame) {
    return Run([&] {
        // Returns S_FALSE rather than an error when no file is open or no DC has been set.
        if (!Opened() || !m_dc) {
            Trace(__FILE__, __LINE__, "No Opened.");
            return S_FALSE;
        }
        if (!FrameInRange(lFrame))
            return OVISK_REPORT(IDS_INVALID_FRAME);
        // Only stores the frame; Draw and the frame getters with FrameOrCurrent read it later.
        m_frame = lFrame;
        return S_OK;
    });
}

HRESULT CAVIFilter::get_SceneIndex(LONG* pVal) {
    if (!pVal)
        return E_POINTER;
    return Run([&] {
        *pVal = m_streamCount;
        return S_OK;
    });
}

HRESULT CAVIFilter::put_SceneIndex(LONG newVal) {
    return Run([&] {
        if (!Opened())
            return OVISK_NOT_OPENED();
        // Valid values run from 0 to m_streamCount - 1.
        if (newVal < 0 || newVal >= m_streamCount)
            return OVISK_REPORT(IDS_INVALID_STREAM);
        if (!m_reader->SetupStream(newVal))
            return OVISK_REPORT(IDS_DECODE_STREAM);
        // m_stream changes only after SetupStream succeeds, and m_frame is kept.
        m_stream = newVal;
        return S_OK;
    });
}

HRESULT CAVIFilter::GetRange(LONG lStream, LONG* plBeg, LONG* plEnd) {
    if (!plBeg || !plEnd)
        return E_POINTER;
    return Run([&] {
        *plBeg = 0;
        *plEnd = 0;
        LONG first = 0;
        LONG last = 0;
        if (!Opened() || !m_reader->GetRange(lStream, &first, &last))
            return S_FALSE;
        *plBeg = first;
        *plEnd = last;
        return S_OK;
    });
}

// Describes the self-decoding path's output: 24-bit BI_RGB with the reader's frame size and
// decoded byte count.
BITMAPINFOHEADER CAVIFilter::DecodedHeader() const {
    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = m_reader->FrameWidth();
    h.biHeight = m_reader->FrameHeight();
    h.biPlanes = 1;
    h.biBitCount = 24;
    h.biCompression = BI_RGB;
    h.biSizeImage = static_cast<DWORD>(m_reader->DecodedSize());
    return h;
}

bool CAVIFilter::DecodeToScratch(LONG frame) {
    // m_scratch is sized to DecodedSize before the decode writes into it.
    m_scratch.resize(m_reader->DecodedSize());
    return m_reader->DecodeFrame(m_stream, frame, m_scratch.data(), m_scratch.size()) != FALSE;
}

HRESULT CAVIFilter::GetImage(LONG lFrame, ComBuffer pImage, LONG* pImageSize) {
    if (!pImageSize)
        return E_POINTER;
    return Run([&] {
        *pImageSize = 0;
        if (!Opened())
            return OVISK_NOT_OPENED();
        const LONG frame = FrameOrCurrent(lFrame);
        BYTE* buffer = static_cast<BYTE*>(pImage.pvData);
        // With no buffer the capacity counts as 0, so the size checks fail.
        const ULONG_PTR capacity = buffer ? pImage.cbCapacity : 0;
        if (m_reader->SelfDecode()) {
            const std::size_t needed = m_reader->DecodedSize();
            // The caller's block must hold at least DecodedSize bytes.
            if (!buffer || capacity < needed)
                return OVISK_REPORT(IDS_READ_FRAME);
            if (!m_reader->DecodeFrame(m_stream, frame, buffer, capacity))
                return OVISK_REPORT(IDS_READ_FRAME);
            *pImageSize = static_cast<LONG>(needed);
            return S_OK;
        }
        DWORD imageSize = 0;
        const LPBITMAPINFOHEADER h = m_reader->ReadFrame(m_stream, frame, &imageSize);
        if (!h || !buffer || capacity < imageSize)
            return OVISK_REPORT(IDS_READ_FRAME);
        // The pixels start after the header and table: at 8 bits this is 40 + 1024 = 1064 bytes
        // in.
        std::memcpy(buffer, reinterpret_cast<const BYTE*>(h) + h->biSize + TableBytes(*h), imageSize);
        *pImageSize = static_cast<LONG>(imageSize);
        return S_OK;
    });
}

HRESULT CAVIFilter::GetBitmap(LONG lFrame, ComBuffer lphBmp, LONG* lpImageSize) {
    if (!lpImageSize)
        return E_POINTER;
    return Run([&] {
        *lpImageSize = 0;
        if (!Opened())
            return OVISK_NOT_OPENED();
        const LONG frame = FrameOrCurrent(lFrame);
        BYTE* out = static_cast<BYTE*>(lphBmp.pvData);
        const ULONG_PTR capacity = out ? lphBmp.cbCapacity : 0;
        if (m_reader->SelfDecode()) {
            const BITMAPINFOHEADER header = DecodedHeader();
            const std::size_t total = sizeof header + header.biSizeImage;
            // A null block asks only for the size and returns S_OK.
            if (!out) {
                *lpImageSize = static_cast<LONG>(total);
                return S_OK;
            }
            if (capacity < total)
                return OVISK_REPORT(IDS_READ_FRAME);
            // Pixels are decoded after the header's space, and the header is written only once
            // decoding succeeds.
            if (!m_reader->DecodeFrame(m_stream, frame, out + sizeof header, capacity - sizeof header))
                return OVISK_REPORT(IDS_READ_FRAME);
            std::memcpy(out, &header, sizeof header);
            *lpImageSize = static_cast<LONG>(total);
            return S_OK;
        }
        DWORD imageSize = 0;
        const LPBITMAPINFOHEADER h = m_reader->ReadFrame(m_stream, frame, &imageSize);
        if (!h)
            return OVISK_REPORT(IDS_READ_FRAME);
        // For example, 8 bits at 64 x 30 gives 40 + 1024 + 1920 = 2984 bytes, copied as one block.
        const std::size_t total = h->biSize + TableBytes(*h) + imageSize;
        if (!out) {
            *lpImageSize = static_cast<LONG>(total);
            return S_OK;
        }
        if (capacity < total)
            return OVISK_REPORT(IDS_READ_FRAME);
        std::memcpy(out, h, total);
        *lpImageSize = static_cast<LONG>(total);
        return S_OK;
    });
}

HRESULT CAVIFilter::GetBitmapSize(LONG lFrame, LONG* lpSize) {
    if (!lpSize)
        return E_POINTER;
    return Run([&] {
        *lpSize = 0;
        if (!Opened())
            return OVISK_NOT_OPENED();
        DWORD imageSize = 0;
        // The frame is read on both paths, so a frame that cannot be read fails here even for a
        // self-decoding reader.
        const LPBITMAPINFOHEADER h = m_reader->ReadFrame(m_stream, FrameOrCurrent(lFrame), &imageSize);
        if (!h)
            return OVISK_REPORT(IDS_READ_FRAME);
        if (m_reader->SelfDecode())
            *lpSize = static_cast<LONG>(sizeof(BITMAPINFOHEADER) + m_reader->DecodedSize());
        else
            *lpSize = static_cast<LONG>(h->biSize + TableBytes(*h) + imageSize);
        return S_OK;
    });
}

HRESULT CAVIFilter::GetStreamOptionData(LONG fccType, ComBuffer lpData, LONG* lpLength) {
    if (!lpLength)
        return E_POINTER;
    return Run([&] {
        // On input, *lpLength is the size the caller says it can take; it is zeroed before any
        // early return.
        const LONG wanted = *lpLength;
        *lpLength = 0;
        if (!Opened())
            return S_FALSE;
        LONG size = 0;
        // The first call only measures the chunk; negative sizes and 0xFFFFFFFF give S_FALSE.
        if (!m_reader->ReadExtraData(m_stream, static_cast<DWORD>(fccType), nullptr, &size) || size < 0 ||
            static_cast<DWORD>(size) == 0xFFFFFFFFu)
            return S_FALSE;
        // With no block, the size is returned alone, ready for a second call.
        if (!lpData.pvData) {
            *lpLength = size;
            return S_OK;
        }
        // The chunk must fit both the length the caller names and the block it passes.
        if (wanted < size || lpData.cbCapacity < static_cast<ULONG_PTR>(size))
            return S_FALSE;
        // The second call reads into the caller's block and stores the size it actually got.
        if (!m_reader->ReadExtraData(m_stream, static_cast<DWORD>(fccType), lpData.pvData, &size))
            return S_FALSE;
        *lpLength = size;
        return S_OK;
    });
}
