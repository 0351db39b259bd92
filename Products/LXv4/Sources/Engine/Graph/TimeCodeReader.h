#pragma once

class TimeCode;

// What the source element needs of the time code that drives a layer in time-code mode: the
// position of the last code (advanced to now) and the code's frame rate. The program installs one
// over its time-code reader; tests install their own.
class I_TimeCodeReader
{
public:
    virtual ~I_TimeCodeReader() = default;
    // Seconds; `rate` gets the ratio of time-code time to clock time.
    virtual double GetLastTime(double& rate) = 0;
    virtual int GetFrameRate() = 0;

    // The reader in use, null when the program has none (not owned). Set on the engine thread or
    // before the engine starts.
    static I_TimeCodeReader* Get();
    static void Set(I_TimeCodeReader* reader);
};

// The reader over the audio input's linear time code.
class TimeCodeReader : public I_TimeCodeReader
{
public:
    explicit TimeCodeReader(TimeCode& timeCode) : timeCode_(timeCode) {}

    // Makes the reader over the program's time code the one in use (null: none); the program calls
    // it at start-up once its time code is made, and with null before the time code closes.
    static void Install(TimeCode* timeCode);

    double GetLastTime(double& rate) override;
    int GetFrameRate() override;

private:
    TimeCode& timeCode_;
};
