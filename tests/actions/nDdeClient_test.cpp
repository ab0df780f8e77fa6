// SPDX-License-Identifier: GPL-3.0-or-later
#include "actions/nDdeClient.h"

#include "actions/ActionCall.h"
#include "actions/CommandEntry.h"
#include "app/nMapFrame.h"
#include "platform/DdeConversation.h"
#include "platform/FileSystem.h"
#include "platform/MessageService.h"
#include "tests/actions/ActionFixture.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>

namespace {

// Covers two ways of reaching other programs: DDE conversations and calls into action libraries.
// For DDE, the client writes its commands to a file and sends the file's path; the server made by
// Serve records the path and runs the file on a map frame, so the frame's scale and centre show
// that the request got through. The library tests copy a small shared library into the plug-in
// folder and call it by its listed name. Both parts also go through RunActionCode to check the
// matching actions.
class DdeClientTest : public actiontest::ActionTest {
protected:
    void SetUp() override {
        ActionTest::SetUp();
        // Four pixels per millimetre fixes the scale results of these tests: metres per pixel is
        // the scale divided by 1000 and by 4, so 25000 gives 6.25, 4000 gives 1 and 8000 gives 2.
        m_folder.write("config/screen.ini", "[screen]\npixels per mm=4\n");
        m_frame = std::make_unique<TMapFrame>(nullptr);
        m_frame->SetWorkingCopy(m_folder.write("temp/KT1.geo", "[Project]\ntype=map\n[Map]\nlayers=0\n"), 1);
    }
    // The order matters: the server's callback uses the frame, so the conversation and the server
    // go before the frame is destroyed. The base class is torn down last.
    void TearDown() override {
        CloseDdeConversation();
        m_server.reset();
        m_frame.reset();
        ActionTest::TearDown();
    }
    // The map-request server of this program: each line is a commands file run on the frame.
    void Serve() {
        m_server = std::make_unique<platform::DdeServerConversation>(
            platform::DdeServiceName(), "ddeMapRequest", [this](const std::vector<std::string>& lines) {
                m_requests.insert(m_requests.end(), lines.begin(), lines.end());
                // The file is run on the left of the "and" below, so a later line still runs after
                // an earlier one has failed. One failure is enough to make the whole answer false.
                bool ran = true;
                for (const std::string& line : lines)
                    ran = RunCommandsFile(*m_frame, line) && ran;
                return ran;
            });
    }
    static std::string Bytes(const std::string& file) {
        return platform::ReadWholeFile(file).value_or("<missing>");
    }

    std::unique_ptr<TMapFrame> m_frame;
    std::unique_ptr<platform::DdeServerConversation> m_server;
    std::vector<std::string> m_requests;
};

TEST_F(DdeClientTest, CommandsSentThroughDdeIniRunInTheAnsweringWindow) {
    Serve();
    SendCommandsByDde("command=zoom,scale=25000");
    EXPECT_EQ(m_requests, std::vector<std::string>{DdeCommandsFile()}) << "the file's full path";
    EXPECT_EQ(Bytes(DdeCommandsFile()), "[command]\r\ncommand=zoom\r\nscale=25000\r\n");
    EXPECT_DOUBLE_EQ(m_frame->MetresPerPixel(), 6.25) << "the server ran the file";

    Tktxdde conversation;
    EXPECT_TRUE(conversation.SendCommands("command=goto,x=1,\"y=2,5\""));
    EXPECT_EQ(Bytes(DdeCommandsFile()), "[command]\r\ncommand=goto\r\nx=1\r\ny=2,5\r\n")
        << "one field a line, a quoted field keeps its comma";
    EXPECT_DOUBLE_EQ(m_frame->CentreX(), 1);
    EXPECT_TRUE(platform::RecordedMessages().empty());
}

TEST_F(DdeClientTest, WithoutAServerTheLinkFailsAndNothingRuns) {
    Tktxdde conversation;
    // Making the object is what attempts the link, so the message is already recorded before any
    // command is sent.
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    EXPECT_EQ(platform::RecordedMessages()[0].request.text, "DDE link failed");
    EXPECT_EQ(platform::RecordedMessages()[0].request.caption, "REZizoz");
    EXPECT_FALSE(conversation.SendCommands("command=zoom,scale=25000"));
    Serve();
    EXPECT_FALSE(conversation.SendCommands("command=zoom,scale=25000")) << "linked only when made";
    EXPECT_TRUE(m_requests.empty());
}

TEST_F(DdeClientTest, OpenConversationCarriesRequestsUntilClosed) {
    EXPECT_FALSE(DdeRequest("x")) << "no conversation open";
    EXPECT_FALSE(OpenDdeConversation("nosuchservice", "ddeMapRequest", ""));
    EXPECT_EQ(OpenConversationApplication(), "");
    Serve();
    const std::string file = m_folder.write("temp/one.ini", "[command]\ncommand=zoom\nscale=4000\n");
    ASSERT_TRUE(OpenDdeConversation(platform::DdeServiceName(), "ddeMapRequest", ""));
    EXPECT_EQ(OpenConversationApplication(), platform::DdeServiceName())
        << "the service stands for the program";
    EXPECT_TRUE(DdeRequest(file));
    EXPECT_DOUBLE_EQ(m_frame->MetresPerPixel(), 1);
    EXPECT_FALSE(DdeRequest(m_folder.file("temp/missing.ini"))) << "the server refused it";
    CloseDdeConversation();
    // The server is still running and the file is still valid; the request fails only because the
    // client has closed its conversation.
    EXPECT_FALSE(DdeRequest(file));
}

TEST_F(DdeClientTest, CommunicationActionsUseTheConversations) {
    Serve();
    // Without parameters this action sends a redraw command of its own, as the commands file
    // shows.
    ASSERT_EQ(RunActionCode(1102, ""), kActionDone);
    EXPECT_EQ(Bytes(DdeCommandsFile()), "[command]\r\ncommand=redraw\r\n");
    EXPECT_EQ(m_requests.size(), 1u);
    ASSERT_EQ(RunActionCode(1101, "command=redraw"), kActionDone);
    EXPECT_EQ(m_requests.size(), 2u);

    // The scale differs from the ones used before, so the 2 metres per pixel checked further down
    // can only come from this file.
    const std::string file = m_folder.write("temp/one.ini", "[command]\ncommand=zoom\nscale=8000\n");
    EXPECT_EQ(RunActionCode(1132, "request=" + file), kActionFailed) << "no conversation is open";
    EXPECT_EQ(RunActionCode(1130, "service=nosuchservice,topic=ddeMapRequest,app=nosuchprogram"),
              kActionFailed)
        << "the program of the service is not started";
    ASSERT_EQ(RunActionCode(1130, "service=" + platform::DdeServiceName() + ",topic=ddeMapRequest,app="),
              kActionDone);
    ASSERT_EQ(RunActionCode(1132, "request=" + file), kActionDone);
    EXPECT_DOUBLE_EQ(m_frame->MetresPerPixel(), 2);
    ASSERT_EQ(RunActionCode(1131, ""), kActionDone);
    EXPECT_EQ(RunActionCode(1132, "request=" + file), kActionFailed);
}

class LibraryCallTest : public actiontest::ActionTest {
protected:
    void SetUp() override {
        ActionTest::SetUp();
        m_plugins = ActionLibraryFolder();
        std::filesystem::create_directories(m_plugins);
        ::chmod(m_plugins.c_str(), 0755);
        // Calls and the list use the name "tools.dll", while the file on disk is "libtools.so";
        // the name is translated on the way to the plug-in folder.
        m_library = m_plugins + "libtools.so";
        std::filesystem::copy_file(KTCALL_FIXTURE, m_library);
        ::chmod(m_library.c_str(), 0755);
        Allow("tools.dll");
    }
    void TearDown() override {
        // A library that a test left open would otherwise stay in the process, with its call
        // counter, and the next test would begin with it loaded.
        UnloadActionLibraries();
        ActionTest::TearDown();
    }
    // Replaces the whole list instead of adding to it, so allowing another library withdraws the
    // one allowed before.
    void Allow(const std::string& list) {
        IniWriteText(ConfigFileOverride, "preferences", "Miscellaneous:Action libraries", "string," + list);
    }
    bool Loaded() const {
        // RTLD_NOLOAD gives a handle only when the library is already in the process. That handle
        // counts as a further reference, so it is closed again; otherwise the probe itself would
        // keep the library loaded.
        void* handle = ::dlopen(m_library.c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (handle)
            ::dlclose(handle);
        return handle != nullptr;
    }
    std::string m_plugins;
    std::string m_library;
};

TEST_F(LibraryCallTest, ListedLibraryOfThePluginFolderIsCalledByName) {
    // The fixture answers 7 * 1000 + 42. With window 7 a real call can't give 0, so the zeros
    // below do mean that no call was made.
    EXPECT_EQ(CallLibraryFunction(7, "tools.dll", "ktcall", 42, false), 7042);
    EXPECT_EQ(CallLibraryFunction(7, "TOOLS.DLL", "ktcall", 1, false), 0)
        << "file names keep their case here, though the list does not";
    EXPECT_FALSE(Loaded()) << "unloaded after the call";
    EXPECT_EQ(CallLibraryFunction(7, "tools.dll", "nosuchexport", 1, false), 0);
    EXPECT_FALSE(Loaded()) << "unloaded also when the export is missing";
}

TEST_F(LibraryCallTest, NamesWithFoldersAndUnlistedLibrariesAreRefused) {
    EXPECT_EQ(CallLibraryFunction(7, m_library, "ktcall", 1, false), 0) << "a path as given";
    EXPECT_EQ(CallLibraryFunction(7, "plugins/tools.dll", "ktcall", 1, false), 0);
    EXPECT_EQ(CallLibraryFunction(7, "c:\\lib\\tools.dll", "ktcall", 1, false), 0);
    Allow("other.dll");
    EXPECT_EQ(CallLibraryFunction(7, "tools.dll", "ktcall", 1, false), 0) << "not on the list";
    // The list is put right again so that the next refusal can come only from the file's
    // permissions.
    Allow("tools.dll");
    ::chmod(m_library.c_str(), 0777);
    EXPECT_EQ(CallLibraryFunction(7, "tools.dll", "ktcall", 1, false), 0) << "others could have written it";
    ::chmod(m_library.c_str(), 0755);
    EXPECT_FALSE(Loaded());
}

TEST_F(LibraryCallTest, ALibraryLeftOpenKeepsItsStateForTheNextCall) {
    EXPECT_EQ(CallLibraryFunction(1, "tools.dll", "ktcall", 0, true), 1000);
    EXPECT_TRUE(Loaded());
    // The last argument asks for unloading, yet the library stays, because this call was not the
    // one that loaded it.
    EXPECT_EQ(CallLibraryFunction(1, "tools.dll", "ktcall", 0, false), 1000);
    EXPECT_TRUE(Loaded()) << "a library found loaded is not unloaded";
    // Both ktcall calls raised the same counter, and ktcount itself does not raise it. A reload in
    // between would have reset it and given 1.
    EXPECT_EQ(CallLibraryFunction(0, "tools.dll", "ktcount", 0, false), 2) << "the same loaded instance";
    UnloadActionLibraries();
    EXPECT_FALSE(Loaded());
    EXPECT_EQ(CallLibraryFunction(0, "tools.dll", "ktcount", 0, false), 0) << "loaded afresh";
}

TEST_F(LibraryCallTest, CallDdlActionAnswersTheLibrarysResult) {
    EXPECT_EQ(RunActionCode(1140, "dll=tools.dll,command=3,window=2"), 2003);
    EXPECT_FALSE(Loaded());
    // The "leave open" parameter keeps the library loaded after the action; the call before it,
    // without the parameter, left nothing behind.
    EXPECT_EQ(RunActionCode(1140, "dll=tools.dll,command=3,window=2,leave open=yes"), 2003);
    EXPECT_TRUE(Loaded());
    // The action refuses a full path just as the direct call does, even though the library is
    // loaded at this point.
    EXPECT_EQ(RunActionCode(1140, "dll=" + m_library + ",command=3,window=2"), 0);
}

} // namespace
