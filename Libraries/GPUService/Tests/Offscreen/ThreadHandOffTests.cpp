/*
 * Checks that a renderer made on a worker thread has its view created and deleted on the thread
 * that owns a MainLoop. The test installs a runner that forwards jobs to the loop, starts the
 * worker, then serves the queue until the worker's future is ready. Post blocks the worker until
 * its job has run, so the loop has to keep turning while the worker lives.
 */
#include "GPUTestFixture.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include "GPUService/OGL/Zel_NSOpengGLView.h"
#include "GPUService/Service.h"

using namespace GPU;

namespace
{

// The test thread plays the GUI thread: jobs posted by other threads run in its loop.
class MainLoop
{
public:
    void Post(const std::function<void()>& job)
    {
        // The owner runs its own job at once: if it queued the job, it would wait for a loop that
        // only it can turn.
        if (std::this_thread::get_id() == owner_)
        {
            job();
            return;
        }
        std::promise<void> done;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Capturing by reference is sound because Post stays in this frame until done is set.
            jobs_.push_back(
                [&]
                {
                    job();
                    done.set_value();
                });
        }
        wake_.notify_all();
        done.get_future().wait();
    }

    void RunUntil(std::future<void>& finished)
    {
        while (finished.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // A finishing worker does not signal wake_, so the 5 ms limit brings the loop back to
            // test the future.
            wake_.wait_for(lock, std::chrono::milliseconds(5), [this] { return !jobs_.empty(); });
            while (!jobs_.empty())
            {
                auto job = std::move(jobs_.front());
                jobs_.pop_front();
                // Unlocked during the job so that other threads can post meanwhile.
                lock.unlock();
                job();
                ++ran_;
                lock.lock();
            }
        }
    }

    int Ran() const { return ran_; }

private:
    std::thread::id owner_ = std::this_thread::get_id();
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    int ran_ = 0;
};

} // namespace

using ThreadHandOff = GPUTest;

TEST_F(ThreadHandOff, EngineThreadRendererHasItsViewMadeAndDeletedOnTheGuiThread)
{
    MainLoop loop;
    SetMainThreadRunner([&loop](const std::function<void()>& job) { loop.Post(job); });
    uint32_t pixel = 0;
    int status = -1;
    auto finished =
        std::async(std::launch::async,
                   [&]
                   {
                       DisplayProperties properties;
                       // Destroyed when the lambda returns, before the future is ready, so the
                       // deletion job still finds the loop running.
                       std::unique_ptr<Renderer> renderer(T_Installable<Service>::Instance()->CreateRenderer(
                           properties, Vector2DI(16, 16), RendererParameters(), *renderer_));
                       status = renderer->GetStatus();
                       if (status != 0)
                           return;
                       renderer->BeginFrame();
                       renderer->BeginScene(-1);
                       renderer->ClearColorBuffer(Color(1.0f, 0.0f, 1.0f, 1.0f));
                       renderer->EndScene();
                       glReadPixels(4, 4, 1, 1, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, &pixel);
                       renderer->EndFrame();
                   });
    loop.RunUntil(finished);
    // The runner refers to the local loop and must not outlive it.
    SetMainThreadRunner(nullptr);
    EXPECT_EQ(status, 0);
    // Alpha is the top byte and blue the lowest, so opaque magenta reads 0xFFFF00FF.
    EXPECT_EQ(pixel, 0xFFFF00FFu);
    EXPECT_EQ(loop.Ran(), 2); // creation and deletion
}
