#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "QuartzComposer/QuartzComposerClient.h"
#include "QuartzComposer/TaskWrapper.h"

namespace SharedSurface
{
class Surface;
}

// Morvane's side of one Compohost process: launch, the command encoder, the reply reader, the
// waits with their time-outs, the table of the helper's answers, the input surface and the ring of
// received output surfaces with their textures.
//
// Replies are read from the helper's standard output only and kept across reads until their line
// ends; each line is read by itself, and one of the helper's longest length without its end is a
// line cut short. A render reply ends the wait for its frame, with or without a surface; waits end early
// when the helper has gone. A composition the helper could not load is named once in the
// program's log with the reason the helper's own log gives. No lock: one owner thread at a time.
class ZelVididiVozent : public TaskWrapperController
{
public:
    struct _ClientQueueItem
    {
        uint32_t latest_surface_id_ = 0;
        SharedSurface::Surface* latest_surface_ref_ = nullptr; // one of mappings_
        int32_t frame_num_ = 0;
        unsigned output_surface_texture_ = 0;
        uint32_t uploaded_surface_id_ = 0; // what the texture holds
        int32_t uploaded_frame_ = 0;
    };
    struct _QuartzProperties
    {
        char name_[32] = {};
        int32_t int_value_ = 0;
        char str_value_[128] = {};
        int32_t type_ = 0;
        double minimum_ = 0.0;
        double maximum_ = 0.0;
    };

    static constexpr long kReplyTimeout = 500'000;      // microseconds
    static constexpr long kHasInputTimeout = 5'000'000; // microseconds
    static constexpr int kMaxProperties = 49;
    static constexpr size_t kMaxReplyLine = 255; // bytes; the helper cuts a longer line there

    ZelVididiVozent();
    ~ZelVididiVozent() override;

    // Launches the helper (`executable`) and sends "PARENT" and the size and "LOAD" commands.
    // False when the helper cannot be started.
    bool load(const std::string& path, int width, int height, int stackSize, const std::string& executable,
              const std::string& errorLog);
    // Loads another composition into the running helper (Compohost takes a further "LOAD" in
    // place of the first): the answers about the former are forgotten. False when the helper
    // does not run.
    bool loadAnother(const std::string& path, int width, int height);
    void Render(double time);
    int hasInput();
    int getNumberInputVariables();
    const char* getVariableName(int index) const;
    int getVariableType(const char* name) const;
    double getVariableMinimumValue(const char* name) const;
    double getVariableMaximumValue(const char* name) const;
    int hasInput(const char* name) const; // an input of exactly that name was described

    void setDoubleValue(const char* name, double value);
    void setIntegerValue(const char* name, int value);
    void setColorValue(const char* name, double red, double green, double blue);
    void setDoubleValues(const char* name, const double* values, int count);
    void setStringValue(const char* name, const char* value);

    void SetInputTexture(PlatformGL::GLContext* context, unsigned texture, int width, int height,
                         bool invert);
    void SetInputFrameBuffer(PlatformGL::GLContext* context, unsigned frameBuffer);
    unsigned GetSurfaceTexture(PlatformGL::GLContext* context);
    unsigned GetSurfaceTexture(PlatformGL::GLContext* context, int index);
    QuartzProcessSnapshot* GetSnapshot();
    void ReleaseSnapshot(QuartzProcessSnapshot* snapshot);
    void Exit();
    PlatformGL::GLContext* getContext() const { return cgl_framebuffer_ctx_; }
    uint64_t getLastRenderTime() const { return last_render_time_; }
    bool IsRunning();
    // The helper's log says it could not load the composition last given; known once the helper
    // has answered a question about it.
    bool CouldNotLoad() const { return loadFailed_; }

    // The encoder and the reply reader, for tests.
    static std::string toHex(const std::string& text);
    static std::string stringFromHex(const std::string& hex);
    static std::string renderCommand(double time, uint32_t inputSurface, uint32_t frame);
    static std::string tableCommand(const std::string& hexName, const double* values, int count);
    // Runs the replies of one complete text.
    void processCommand(const std::string& text);
    // Bytes as read from the helper; complete lines are run.
    void appendOutput(const char* data, size_t size) override;

    int GetStackSize() const { return incoming_queue_size_; }
    int GetLatestQueueItem() const { return latest_queue_item_; }
    const _ClientQueueItem& GetSlot(int index) const
    {
        return incoming_io_surfaces_queue_[static_cast<size_t>(index)];
    }
    int GetPropertyCount() const { return num_properties_; }
    const _QuartzProperties* findProperty(const char* word) const;
    const _QuartzProperties* findVariable(int index) const;
    uint32_t GetFrameCounter() const { return frame_counter_; }
    uint32_t GetInputSurfaceId() const { return input_ioSurface_id_; }

private:
    void forgetComposition(const std::string& path);
    void sendLoad(const std::string& path, int width, int height);
    void startProcess(const std::string& executable, const std::string& errorLog);
    void sendCommand(const std::string& command);
    // Waits for a reply word (count -1: any entry; else exactly that many entries) or a frame
    // number; false on time-out (logged) or when the helper has gone.
    bool wait(const char* word, int frame, int count);
    int sendCommandIfNeededAndWait(const char* command, const char* word);
    void setSurface(uint32_t id, int frame);
    _QuartzProperties* addProperty(const char* word);
    bool initGL(PlatformGL::GLContext* context);
    bool initInputIOSurfaceTexture(int width, int height);
    void helperGone();
    // Says once in the program's log why the composition just loaded cannot be used, when the
    // helper's log says so.
    void reportLoadFailure();

    std::unique_ptr<TaskWrapper> quartz_task_;
    char composition_name_[256] = {};
    PlatformGL::GLContext* cgl_engine_ctx_ = nullptr;
    PlatformGL::GLContext* cgl_framebuffer_ctx_ = nullptr;
    uint32_t input_surface_width_ = 0;
    uint32_t input_surface_height_ = 0;
    uint32_t output_surface_width_ = 0;
    uint32_t output_surface_height_ = 0;
    uint32_t frame_counter_ = 1;
    int32_t latest_queue_item_ = 0;
    std::array<_ClientQueueItem, 3> incoming_io_surfaces_queue_;
    int32_t incoming_queue_size_ = 1;
    std::unique_ptr<SharedSurface::Surface> input_ioSurface_;
    uint32_t input_ioSurface_id_ = 0;
    unsigned input_read_frame_buffer_ = 0;
    QuartzProcessSnapshot snapshot_;
    bool snapshot_locked_ = false;
    uint64_t last_render_time_ = 0;
    int32_t num_properties_ = 0;
    std::array<_QuartzProperties, 50> properties_;
    std::string replies_; // bytes of a reply line still arriving
    // The helper's surfaces as mapped here, kept while the helper lives (it has four): a picture
    // handed out stays mapped when its slot moves on.
    std::vector<std::unique_ptr<SharedSurface::Surface>> mappings_;
    SharedSurface::Surface* mapping(uint32_t id);
    bool goneLogged_ = false;
    int32_t answered_frame_ = 0; // of the last render reply, with or without a surface
    int input_var_replies_ = 0;  // descriptions received since "NUM_INPUTS" was asked
    std::string errorLog_;       // where the helper's standard error goes
    long errorLogOffset_ = 0;    // its size when the last "LOAD" was sent
    std::string loadedPath_;
    bool loadChecked_ = true;
    bool loadFailed_ = false;
};
