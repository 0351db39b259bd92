/*
 * Keeps the latest audio input for modules to read while drawing. ProcessAudio copies the
 * analyzer's data into block_ and hands it to TakeBlock or TakeSpectrum, which store it as bytes
 * in data_; GetBufferValue turns a position into a value from there. A new waveform block
 * overwrites the last one, while the spectrum keeps older rows as a history. Reads made before any
 * data has arrived give 0.
 */
#include "Generators/GeneratorAudioSystem.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Controllers/AudioAnalyzer.h"
#include "GPUService/GraphicalObject.h"

void GeneratorWaveformSystem::ProcessAudio()
{
    int bytes = 0, bits = 16;
    if (!AudioAnalyzer::Instance()->GetInputWaveform(block_, bytes, bits))
        return;
    // Limits the size to what block_ really holds, two bytes per element, so the copy cannot read
    // past its end.
    TakeBlock(block_.data(), std::min<int>(bytes, static_cast<int>(block_.size() * 2)), bits);
}

void GeneratorWaveformSystem::TakeBlock(const std::int16_t* samples, int bytes, int bitsPerSample)
{
    // Below 8 bits, the division by bitsPerSample / 8 further down would be a division by zero.
    if (bytes <= 0 || bitsPerSample < 8)
        return;
    // The buffer holds ten blocks of the first block's size; a larger block later (another
    // buffer size of the audio device) grows it rather than writing past it.
    const std::size_t needed = static_cast<std::size_t>(bytes) * static_cast<std::size_t>(history_);
    if (!allocated_ || data_.size() < needed)
    {
        data_.assign(needed, 0);
        allocated_ = true;
    }
    std::memcpy(data_.data(), samples, static_cast<std::size_t>(bytes));
    bitsPerSample_ = bitsPerSample;
    // Counts samples, not bytes: 1024 bytes at 16 bits give 512.
    count_ = bytes / (bitsPerSample / 8);
}

float GeneratorWaveformSystem::GetBufferValue(float position)
{
    // Using count_ - 1 puts position 1 on the last sample; with 512 samples, 0.5 gives index 255.
    const int index = static_cast<int>(static_cast<float>(count_ - 1) * position);
    if (!allocated_ || index < 0 || index >= count_ || static_cast<std::size_t>(index + 1) * 2 > data_.size())
        return 0.0f;
    std::int16_t sample = 0;
    std::memcpy(&sample, data_.data() + static_cast<std::size_t>(index) * 2, 2);
    // At 16 bits the divisor is 128 squared, 16384, so a sample of 8192 reads as 0.5.
    return static_cast<float>(sample / std::pow(128.0, bitsPerSample_ / 8));
}

void GeneratorSpectrumSystem::ProcessAudio()
{
    int count = 0;
    if (!AudioAnalyzer::Instance()->GetInputSpectrum(block_, count))
        return;
    TakeSpectrum(block_.data(), std::min<int>(count, static_cast<int>(block_.size())));
}

void GeneratorSpectrumSystem::TakeSpectrum(const unsigned char* bands, int count)
{
    if (count <= 0)
        return;
    if (!allocated_ || count > rowSize_)
    {
        // More bands than before: the rows widen, the history keeps its rows (zero-padded).
        std::vector<unsigned char> wider(static_cast<std::size_t>(count) * static_cast<std::size_t>(history_),
                                         0);
        // Each row gets a new offset: going from 32 to 64 bands, row 3 moves from byte 96 to byte
        // 192. On the first call there is nothing to copy.
        for (int row = 0; allocated_ && row < history_; ++row)
            std::memcpy(wider.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(count),
                        data_.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(rowSize_),
                        static_cast<std::size_t>(rowSize_));
        data_.swap(wider);
        rowSize_ = count;
        allocated_ = true;
    }
    const std::size_t row = static_cast<std::size_t>(rowSize_);
    // The ranges overlap, hence memmove. The shift must come before row 0 is written, or the
    // previous spectrum would be lost; the oldest row drops out.
    std::memmove(data_.data() + row, data_.data(), row * static_cast<std::size_t>(history_ - 1));
    // Fewer bands than the row is wide leave zeros at its end, not old values.
    std::memset(data_.data(), 0, row);
    std::memcpy(data_.data(), bands, static_cast<std::size_t>(count));
    count_ = count;
}

float GeneratorSpectrumSystem::GetBufferValue(float position)
{
    if (!allocated_ || count_ <= 0)
        return 0.0f;
    const int at = static_cast<int>(static_cast<float>(count_) * position);
    // Positions from 1 up reach older rows: with 64 bands, 1.5 gives 96, which is band 32 of row
    // 1.
    if (at < 0 || at >= count_ * history_)
        return 0.0f;
    // Row k of the history starts at k row widths; a position reads the band of its row.
    const int rowIndex = at / count_, band = at % count_;
    return static_cast<float>(data_[static_cast<std::size_t>(rowIndex * rowSize_ + band)] / 255.0);
}

AudioShapeGenerator::AudioShapeGenerator() : audioSystem_(GeneratorWaveformSystem::Instance()) {}

AudioShapeGenerator::~AudioShapeGenerator()
{
    delete shape_;
}

// An unknown parameter name is ignored and still returns true; only an unknown source value
// returns false.
bool AudioShapeGenerator::LoadParameterRessources(const std::wstring& name, const std::wstring& value)
{
    if (name == L"offset")
        offset_.InitFromString(value);
    else if (name == L"scale")
        scale_.InitFromString(value);
    else if (name == L"resolution")
        resolution_.InitFromString(value);
    else if (name == L"source")
    {
        if (value == L"waveform")
        {
            audioSystem_ = GeneratorWaveformSystem::Instance();
            waveform_ = 1;
        }
        else if (value == L"spectrum")
        {
            audioSystem_ = GeneratorSpectrumSystem::Instance();
            waveform_ = 0;
        }
        else
            return false;
    }
    return true;
}
