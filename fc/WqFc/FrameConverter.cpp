/*
 * Turns frames of a recording into bitmaps. Open builds a conversion pipeline from a settings
 * record and opens the recording with a BREMF reader, keeping both only when the recording's
 * display size equals the size the pipeline was set up for. Convert then reads one raw frame,
 * writes the bitmap header into the caller's buffer and has the pipeline unpack the frame and
 * convert the pixels behind that header. Every failure returns false with a readable message in
 * the optional error string, and exceptions from the reader are caught and turned into that
 * message.
 */
#include "fc/WqFc/FrameConverter.h"

#include "fc/BREM_FC/BREMF.h"
#include "fc/WqFc/BremIc.h"
#include "fc/WqFc/PipelineSettings.h"
#include "platform/win32/bitmap.h"

namespace {

// Lets every failure path be a single return statement; a null error pointer just drops the text.
bool Fail(std::string* error, const std::string& text) {
    if (error)
        *error = text;
    return false;
}

std::string SizeText(int width, int height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

} // namespace

FrameConverter::FrameConverter() = default;
FrameConverter::~FrameConverter() = default;
FrameConverter::FrameConverter(FrameConverter&&) noexcept = default;
FrameConverter& FrameConverter::operator=(FrameConverter&&) noexcept = default;

bool FrameConverter::Open(const std::string& path, const std::uint8_t* record, std::size_t size,
                          std::string* error) {
    // Closing first means a failed Open leaves nothing from an earlier recording open, since the
    // members are only set again on success.
    Close();
    std::unique_ptr<BremIc> pipeline = PipelineFromSettings(record, size, error);
    if (!pipeline)
        return false;
    std::unique_ptr<BREMF> reader;
    try {
        reader = std::make_unique<BREMF>(path.c_str(), 1);
    } catch (...) {
        std::string text = DescribeBremfError(std::current_exception());
        return Fail(error,
                    "cannot open the recording " + path + ": " + (text.empty() ? "unknown error" : text));
    }
    // Width and height must both match, so a pipeline for 640 x 480 refuses a recording of 640 x
    // 482.
    if (reader->GetDispWidth() != pipeline->Width() || reader->GetDispHeight() != pipeline->Height())
        return Fail(error, "the pipeline settings are for pictures of " +
                               SizeText(pipeline->Width(), pipeline->Height()) + ", " + path + " holds " +
                               SizeText(reader->GetDispWidth(), reader->GetDispHeight()));
    // Members change only after every check has passed, so they always describe the same open
    // recording.
    m_path = path;
    m_reader = std::move(reader);
    m_pipeline = std::move(pipeline);
    return true;
}

void FrameConverter::Close() {
    m_pipeline.reset();
    m_reader.reset();
    m_path.clear();
}

long FrameConverter::FirstFrame() const {
    return m_reader ? m_reader->GetFirstFrame() : 0;
}

// With nothing open the range is 0 to -1, which no frame number fits.
long FrameConverter::LastFrame() const {
    return m_reader ? m_reader->GetLastFrame() : -1;
}

std::size_t FrameConverter::BitmapSize() const {
    return m_pipeline ? m_pipeline->BitmapSize() : 0;
}

// Checks run in order (open, buffer size, frame range), and only then is anything written to the
// buffer.
bool FrameConverter::Convert(long frame, void* buffer, std::size_t capacity, std::string* error) {
    if (!IsOpen())
        return Fail(error, "frame " + std::to_string(frame) + ": no recording is open");
    const std::string which = "frame " + std::to_string(frame) + " of " + m_path;
    if (!buffer || capacity < BitmapSize())
        return Fail(error, which + ": the buffer holds " + std::to_string(buffer ? capacity : 0) +
                               " bytes, a converted frame needs " + std::to_string(BitmapSize()));
    // The reader would take the nearest frame; a frame outside the recording is the caller's mistake.
    if (frame < FirstFrame() || frame > LastFrame())
        return Fail(error, which + ": the recording holds frames " + std::to_string(FirstFrame()) + " to " +
                               std::to_string(LastFrame()));
    try {
        const BYTE* raw = m_reader->ReadFrame(frame);
        BYTE* bitmap = static_cast<BYTE*>(buffer);
        m_pipeline->FillBitmapHeader(bitmap);
        // Unpacking is given the reader's frame size, not the display size that Open compared.
        m_pipeline->Unpack(raw, {m_reader->GetFrameWidth(), m_reader->GetFrameHeight()});
        // Pixels are written right after the BITMAPINFOHEADER that FillBitmapHeader put at the
        // start of the buffer.
        m_pipeline->Convert(bitmap + sizeof(BITMAPINFOHEADER));
    } catch (...) {
        std::string text = DescribeBremfError(std::current_exception());
        return Fail(error, which + ": " + (text.empty() ? "unknown error" : text));
    }
    return true;
}
